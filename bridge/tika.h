// The extraction engine: one Java VM inside this process, and Apache Tika's
// facade class called through JNI to turn a document into plain text.
#pragma once

#include "vm/vmsettings.h"

#include <jni.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class Deadline;
class VmTempFolder;

class Tika
{
public:
    // Takes the Java VM, with a temporary folder of its own (VmTempFolder),
    // from its start (StartJavaVmEarly), waiting for it, and attaches the
    // calling thread to it: every call into the engine is made on this
    // thread. When there is no VM, says "create_vm: NG" on standard error and
    // leaves the engine unavailable (isExistJRE() is false).
    Tika();
    // Destroys the Java VM, if one was created, and removes its temporary
    // folder with everything in it.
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
    // The outer bound on one extraction's wall-clock time, whatever it spends
    // it on. Time spent waiting for a CPU that busy processes share counts
    // against neither of the two above, so that a busy machine does not lose
    // a long document: a real 2,415-page PDF takes 3 to 4 minutes at a load
    // of 20 on two processors. This ends a runaway there all the same.
    static constexpr std::chrono::minutes kExtractionWallClockBound{10};
    // How long one network wait may take (the VM's settings).
    static constexpr std::chrono::seconds kNetworkWait = ::kNetworkWait;

    // The most heap the Java VM may take, in mebibytes: an extraction that
    // needs more fails like an unreadable document, and the engine goes on.
    static constexpr unsigned kHeapBudgetMegabytes = ::kJavaHeapBudgetMegabytes;
    // Replaces kHeapBudgetMegabytes (0: the VM's own default, a quarter of
    // the machine's memory), for tests and benchmarks. Takes effect only
    // when called before the process's VM is started, by the first engine or
    // by StartJavaVmEarly().
    static void SetHeapBudget(unsigned megabytes);

    // Replaces kExtractionCpuBudget and kExtractionWallCap, for tests that
    // must stay quick.
    void SetDeadlines(std::chrono::milliseconds cpuBudget, std::chrono::milliseconds wallCap);
    // Replaces kExtractionWallClockBound, for tests that must stay quick.
    void SetWallClockBound(std::chrono::milliseconds bound);

    // Replaces the most one extraction may write into the VM's temporary
    // folder (VmTempFolder::kBudgetBytes), for tests that must stay small.
    // An extraction whose folder grows past it is stopped and gives -1.
    void SetTempBudget(std::uintmax_t bytes);

    // Removes the VM's temporary folder with everything in it, for a process
    // about to end without destroying the engine. No extraction may follow.
    void RemoveTemporaryFiles();

    // The most characters (UTF-16 units, as Java counts them) of text taken
    // from one document: far more than real documents hold, and a bound on
    // what a hostile one, such as a zip bomb, can make the process hold. A
    // longer text is cut there.
    static constexpr int kMaxTextCharacters = 10 * 1000 * 1000;
    // Replaces kMaxTextCharacters, for tests that must stay quick.
    void SetMaxTextCharacters(int characters);
    int GetMaxTextCharacters() const { return m_maxTextCharacters; }
    // Whether the text of the last successful extraction was cut at
    // GetMaxTextCharacters() characters (one fewer where that would split a
    // character beyond the Basic Multilingual Plane). A text whose
    // characters past the limit are all white space, such as the line break
    // that Tika ends a plain text with, is not cut: it arrives without that
    // white space.
    bool IsTextCut() const { return m_textCut; }


    // How often `StopWhen`'s test is made while an extraction runs.
    static constexpr std::chrono::milliseconds kStopTestInterval{100};
    // Stops every extraction, as at its deadline, as soon as `stop` gives
    // true: for a program that must end while one holds its thread. `stop`
    // is called every kStopTestInterval while an extraction runs, on a
    // thread of the engine's own; it must not call into the VM. Give it
    // before the first extraction.
    void StopWhen(std::function<bool()> stop);

    // Waits for the VM's start (beginning it when nobody did) to create the
    // VM and make it safe for untrusted documents, stores the VM into *jvm,
    // and attaches the calling thread to it. Gives that thread's environment,
    // or null when no VM runs or it could not be made safe. The start goes on
    // loading Tika's classes; the first extraction waits for that.
    JNIEnv* create_vm(JavaVM** jvm);

    // Extracts the plain text of the document at `url` (UTF-8, any URL that
    // java.net.URL accepts). On success stores a new[] buffer holding the
    // text as UTF-8 and a terminating NUL in *text, and gives the text's byte
    // count; the caller releases it with delete[]. A text longer than
    // GetMaxTextCharacters() gives its first characters, and IsTextCut()
    // says so. Gives -1 on any other failure
    // and leaves *text alone. Failures include an extraction that outlives
    // the deadline, a file URL on this host that names anything but a
    // regular file, and a jar URL whose archive is not a local file.
    int ParseText(const char* url, char** text);

    // The same for the local file at `path`: the file's name as the file
    // system spells it (normally UTF-8, but any bytes on Linux). Anything
    // but a regular file gives -1 without being read. A file whose own name
    // is not UTF-8 is read through its descriptor, and its type detected by
    // its name with each malformed byte as U+FFFD, as Java decodes it.
    int ParseTextFromFile(const char* path, char** text);

private:
    // ParseText, with `resourceName` (UTF-8, or null) as the document's name
    // for Tika instead of the one in the URL.
    int ParseText(const char* url, const char* resourceName, char** text);

    JNIEnv* env = nullptr;
    JavaVM* vm = nullptr;
    std::unique_ptr<VmTempFolder> m_vmTemp;
    std::unique_ptr<Deadline> m_deadline;
    int m_maxTextCharacters = kMaxTextCharacters;
    bool m_textCut = false;

};
