// The extraction engine: one Java VM inside this process, and Apache Tika's
// facade class called through JNI to turn a document into plain text.
#pragma once

#include <jni.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class Deadline;
class JavaVmStart;
class ParseToString;
class VmTempFolder;

class Tika
{
public:
    // The Java VM's start, begun before the engine is made, on a thread of
    // its own, so that the VM and Apache Tika's classes are made while the
    // toolkit opens the display and builds the window.
    //
    // Its constructor returns once the VM has been created: creating a VM
    // sets the C library's locale and the process's environment, which are
    // process-wide, and the toolkit reads and sets both as it starts. So the
    // toolkit is started after it, and never while another thread changes
    // them. Tika's classes then load beside the caller.
    //
    // The first engine made while it lives takes the VM from it, and with it
    // the start's thread. A start that no engine took is waited for as this
    // goes, and its temporary folder removed.
    class EarlyStart
    {
    public:
        // Begins the start, unless one is begun in this process already:
        // then this holds nothing.
        EarlyStart();
        ~EarlyStart();
        EarlyStart(const EarlyStart&) = delete;
        EarlyStart& operator=(const EarlyStart&) = delete;

    private:
        friend class Tika;
        std::unique_ptr<JavaVmStart> m_start; // until an engine takes it
    };

    // Takes the Java VM, with a temporary folder of its own (VmTempFolder),
    // from the EarlyStart that holds it, waiting for it, or starts one itself
    // when none does, and attaches the calling thread to the VM: every call
    // into the engine is made on this thread. When there is no VM, says
    // "create_vm: NG" on standard error and leaves the engine unavailable
    // (isExistJRE() is false).
    Tika();
    // Waits for the VM's start, destroys the Java VM, if one was created, and
    // removes its temporary folder with everything in it.
    virtual ~Tika();

    Tika(const Tika&) = delete;
    Tika& operator=(const Tika&) = delete;

    bool isExistJRE();

    // How much of the GUI thread's CPU time one extraction may use before it
    // is stopped inside the VM and gives -1: kExtractionCpuBudget, and
    // kExtractionCpuPerMegabyte more for each megabyte (1,000,000 bytes) of
    // a local file. Apache Tika loops for ever on some small, ordinary
    // inputs, which the base stops; a long document needs CPU time in
    // proportion to its size (a presentation of 7.5 MB takes Tika's own
    // command line two minutes), which the allowance gives it with room
    // for a shared processor. A document whose size is not known (one read
    // over the network) has the base. CPU time, not wall-clock time, so
    // that a busy or slow machine does not lose long documents.
    static constexpr std::chrono::seconds kExtractionCpuBudget{60};
    static constexpr std::chrono::seconds kExtractionCpuPerMegabyte{30};
    // How long one extraction may last in all, for waits that burn no CPU
    // (a server that sends a byte now and then).
    static constexpr std::chrono::seconds kExtractionWallCap{120};
    // The outer bound on one extraction's wall-clock time, whatever it spends
    // it on. Time spent waiting for a CPU that busy processes share counts
    // against neither of the two above, so that a busy machine does not lose
    // a long document: a real 2,415-page PDF takes 3 to 4 minutes at a load
    // of 20 on two processors. This ends a runaway there all the same.
    static constexpr std::chrono::minutes kExtractionWallClockBound{10};
    // How long one network wait (a connection, or a read that brings
    // nothing) may take. A thread blocked in such a wait can be stopped only
    // once it returns, so this also bounds how far past the deadline a
    // stalled download runs.
    static constexpr std::chrono::seconds kNetworkWait{10};

    // The most heap the Java VM may take (its -Xmx), in mebibytes. Without a
    // bound the VM takes up to a quarter of the machine's memory, 6 GiB on a
    // machine of 24: a small document that expands into millions of objects
    // (an XLSX of 2.4 MB whose shared strings are one letter, 60 million
    // times) took 3.5 GB and held the window for minutes of collection. The
    // largest real documents need under half of this (the measurements are
    // in bench/README.md), and it stays below what the VM would take by
    // itself on a machine of 4 GB. An extraction that needs more fails like
    // an unreadable document, and the engine goes on.
    static constexpr unsigned kHeapBudgetMegabytes = 512;
    // Replaces kHeapBudgetMegabytes (0: the VM's own default), for tests and
    // benchmarks. Takes effect only when called before the process's VM is
    // started, by an EarlyStart or the first engine.
    static void SetHeapBudget(unsigned megabytes);

    // Replaces kExtractionCpuBudget and kExtractionWallCap, for tests that
    // must stay quick.
    void SetDeadlines(std::chrono::milliseconds cpuBudget, std::chrono::milliseconds wallCap);
    // Replaces kExtractionCpuPerMegabyte, for tests that must stay quick.
    void SetCpuPerMegabyte(std::chrono::milliseconds perMegabyte);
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
    // white space. White space that runs on for more than a million
    // characters past the limit is not read to its end, and the text counts
    // as cut there.
    bool IsTextCut() const { return m_textCut; }
    // Why an extraction gave -1.
    enum class Failure
    {
        None,           // it did not fail
        NoSuchFile,     // a local file (or a jar URL's archive) that is not there
        NotRegularFile, // a folder, a FIFO, a device: anything but a regular file
        CannotRead,     // a file that is there but could not be opened for reading
        NotUrl,         // a text that java.net.URL does not take (the empty one included)
        NotLocal,       // a jar URL whose archive is not a local file; on Windows a
                        // file URL that names another machine
        Deadline,       // stopped at its deadline
        TempBudget,     // stopped when its temporary files passed their budget
        HeapBudget,     // it needed more heap than the VM may take (kHeapBudgetMegabytes)
        Ending,         // stopped because StopWhen's test said so: the program is ending
        Unreadable,     // Apache Tika could not read it (or no Java VM runs)
    };
    // Why the last extraction failed, or Failure::None when it gave its text.
    Failure LastFailure() const { return m_failure; }


    // How often `StopWhen`'s test is made while an extraction runs.
    static constexpr std::chrono::milliseconds kStopTestInterval{100};
    // Stops every extraction, as at its deadline, as soon as `stop` gives
    // true: for a program that must end while one holds its thread. Such an
    // extraction fails with Failure::Ending. `stop`
    // is called every kStopTestInterval while an extraction runs, on a
    // thread of the engine's own; it must not call into the VM. Gives 0, or
    // -1 when the engine is unavailable or has begun extracting: it is given
    // before the first extraction.
    [[nodiscard]] int StopWhen(std::function<bool()> stop);

    // Waits for the VM's start (beginning it when no EarlyStart holds one) to
    // create the VM and make it safe for untrusted documents, stores the VM
    // into *jvm, and attaches the calling thread to it. Gives that thread's environment,
    // or null when no VM runs or it could not be made safe. The start goes on
    // loading Tika's classes; the first extraction waits for that.
    [[nodiscard]] JNIEnv* create_vm(JavaVM** jvm);

    // Extracts the plain text of the document at `url` (UTF-8, any URL that
    // java.net.URL accepts). On success stores a new[] buffer holding the
    // text as UTF-8 and a terminating NUL in *text, and gives the text's byte
    // count; the caller releases it with delete[]. A text longer than
    // GetMaxTextCharacters() gives its first characters, and IsTextCut()
    // says so. Gives -1 on any other failure
    // and leaves *text alone; LastFailure() then says why. Failures include an extraction that outlives
    // the deadline, a file URL on this host that names anything but a
    // regular file, and a jar URL whose archive is not a local file.
    [[nodiscard]] int ParseText(const char* url, char** text);

    // The same for the local file at `path`: the file's name as the file
    // system spells it (normally UTF-8, but any bytes on Linux). Anything
    // but a regular file gives -1 without being read, and LastFailure()
    // says what the file system said of it. A file whose own name
    // is not UTF-8 is read through its descriptor, and its type detected by
    // its name with each malformed byte as U+FFFD, as Java decodes it.
    [[nodiscard]] int ParseTextFromFile(const char* path, char** text);

private:
    // How a URL reaches the parser: through the gate, which checks what it
    // names, or as the URL of a local file that is checked and open already.
    enum class Route
    {
        Gate,
        CheckedFile,
    };
    // ParseText, with `resourceName` (UTF-8, or null) as the document's name
    // for Tika instead of the one in the URL, and `bytes` the size of the
    // file that a checked file's URL names.
    [[nodiscard]] int ParseText(const char* url, const char* resourceName, Route route,
                                std::uintmax_t bytes, char** text);
    // The CPU budget of an extraction of a file of `bytes` bytes (0: its
    // size is not known).
    std::chrono::milliseconds CpuBudget(std::uintmax_t bytes) const;

    JNIEnv* env = nullptr;
    JavaVM* vm = nullptr;
    std::unique_ptr<JavaVmStart> m_start;
    std::unique_ptr<VmTempFolder> m_vmTemp;
    std::unique_ptr<Deadline> m_deadline;
    std::unique_ptr<ParseToString> m_parse;
    std::chrono::milliseconds m_cpuBudget{kExtractionCpuBudget};
    std::chrono::milliseconds m_cpuPerMegabyte{kExtractionCpuPerMegabyte};
    std::chrono::milliseconds m_wallCap{kExtractionWallCap};
    int m_maxTextCharacters = kMaxTextCharacters;
    bool m_textCut = false;
    Failure m_failure = Failure::None;

};
