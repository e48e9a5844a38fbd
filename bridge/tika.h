// The extraction engine: one Java VM inside this process, and Apache Tika's
// facade class called through JNI to turn a document into plain text.
#pragma once

#include <jni.h>

#include <chrono>
#include <memory>

class Deadline;

class Tika
{
public:
    // Creates the Java VM. When that fails, says "create_vm: NG" on standard
    // error and leaves the engine unavailable (isExistJRE() is false).
    Tika();
    // Destroys the Java VM, if one was created.
    virtual ~Tika();

    Tika(const Tika&) = delete;
    Tika& operator=(const Tika&) = delete;

    bool isExistJRE();

    // How much of the GUI thread's CPU time one extraction may use before it
    // is stopped inside the VM and gives -1: far beyond what a real
    // 2,000-page PDF needs, but Apache Tika loops for ever on some small,
    // ordinary inputs. CPU time, not wall-clock time, so that a busy or slow
    // machine does not lose long documents.
    static constexpr std::chrono::seconds kExtractionCpuBudget{60};
    // How long one extraction may last in all, for waits that burn no CPU
    // (a server that sends a byte now and then).
    static constexpr std::chrono::seconds kExtractionWallCap{120};
    // How long one network wait (a connection, or a read that brings
    // nothing) may take. A thread blocked in such a wait can be stopped only
    // once it returns, so this also bounds how far past the deadline a
    // stalled download runs.
    static constexpr std::chrono::seconds kNetworkWait{10};

    // Replaces kExtractionCpuBudget and kExtractionWallCap, for tests that
    // must stay quick.
    void SetDeadlines(std::chrono::milliseconds cpuBudget, std::chrono::milliseconds wallCap);

    // Finds the runtime, loads its VM library and creates the VM into *jvm.
    // Gives the creating thread's environment, or null.
    JNIEnv* create_vm(JavaVM** jvm);

    // Extracts the plain text of the document at `url` (UTF-8, any URL that
    // java.net.URL accepts). On success stores a new[] buffer holding the
    // text as UTF-8 and a terminating NUL in *text, and gives the text's byte
    // count; the caller releases it with delete[]. Gives -1 on any failure
    // and leaves *text alone. Failures include an extraction that outlives
    // the deadline, a file URL on this host that names anything but a
    // regular file, and a jar URL whose archive is not a local file.
    int ParseText(const char* url, char** text);

    // The same for the local file at `path`: the file's name as the file
    // system spells it (normally UTF-8, but any bytes on Linux). Anything
    // but a regular file gives -1 without being read.
    int ParseTextFromFile(const char* path, char** text);

private:
    JNIEnv* env = nullptr;
    JavaVM* vm = nullptr;
    std::unique_ptr<Deadline> m_deadline;
    bool m_tuned = false; // the VM's settings for extractions are made

};
