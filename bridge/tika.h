// The extraction engine: one Java VM inside this process, and Apache Tika's
// facade class called through JNI to turn a document into plain text.
#pragma once

#include <jni.h>

#include <chrono>
#include <functional>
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

    // How long one extraction may take before it is stopped inside the VM
    // and gives -1: far beyond what a real 2,000-page PDF needs, but Apache
    // Tika loops for ever on some small, ordinary inputs.
    static constexpr std::chrono::seconds kExtractionDeadline{60};
    // How long one network wait (a connection, or a read that brings
    // nothing) may take. A thread blocked in such a wait can be stopped only
    // once it returns, so this also bounds how far past the deadline a
    // stalled download runs.
    static constexpr std::chrono::seconds kNetworkWait{10};

    // Replaces kExtractionDeadline, for tests that must stay quick.
    void SetDeadline(std::chrono::milliseconds deadline);

    // How often `StopWhen`'s test is made while an extraction runs.
    static constexpr std::chrono::milliseconds kStopTestInterval{100};
    // Stops every extraction, as at its deadline, as soon as `stop` gives
    // true: for a program that must end while one holds its thread. `stop`
    // is called every kStopTestInterval while an extraction runs, on a
    // thread of the engine's own; it must not call into the VM. Give it
    // before the first extraction.
    void StopWhen(std::function<bool()> stop);

    // Finds the runtime, loads its VM library and creates the VM into *jvm,
    // with "tika-app-1.4.jar" in the program's own folder as its class path.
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
