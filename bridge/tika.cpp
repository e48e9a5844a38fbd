#include "tika.h"

#include "attachedthread.h"
#include "gate/docfile.h"
#include "gate/fileurl.h"
#include "gate/urlcheck.h"
#include "guard/deadline.h"
#include "javastring.h"
#include "jnicheck.h"
#include "mutf8.h"
#include "parsetostring.h"
#include "vm/vmstart.h"
#include "vm/vmtemp.h"
#include "warmup.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace {

// How often the guard counts what the VM's temporary folder holds while an
// extraction runs. Tika copies at several hundred megabytes a second, so this
// also bounds how far past its budget a folder can grow.
constexpr std::chrono::milliseconds kTempFolderCountedEvery{100};

const char kArchiveName[] = QUARVEL_TIKA_ARCHIVE_NAME;

// What the guard's watches are told apart by, beside the time running out.
constexpr int kTempBudgetPassed = Deadline::kTimeRanOut + 1;
constexpr int kStopAsked = Deadline::kTimeRanOut + 2;

Tika::Failure StopFailure(int cause)
{
    switch (cause) {
    case kTempBudgetPassed:
        return Tika::Failure::TempBudget;
    case kStopAsked:
        return Tika::Failure::Ending;
    default:
        return Tika::Failure::Deadline;
    }
}

Tika::Failure FileFailure(DocumentFile::State state)
{
    switch (state) {
    case DocumentFile::State::Missing:
        return Tika::Failure::NoSuchFile;
    case DocumentFile::State::NotRegular:
        return Tika::Failure::NotRegularFile;
    case DocumentFile::State::Unreadable:
        return Tika::Failure::CannotRead;
    default:
        return Tika::Failure::Unreadable;
    }
}

Tika::Failure RefusalFailure(Refusal refusal, const DocumentFile* opened)
{
    switch (refusal) {
    case Refusal::File:
        return opened != nullptr ? FileFailure(opened->GetState()) : Tika::Failure::Unreadable;
    case Refusal::NotLocal:
        return Tika::Failure::NotLocal;
    case Refusal::BadPath:
        return Tika::Failure::NoSuchFile;
    default:
        return Tika::Failure::Unreadable;
    }
}

// The heap's budget of the VM that the next start makes.
std::atomic<unsigned> g_heapBudgetMegabytes{Tika::kHeapBudgetMegabytes};

// Begins the VM's start: the VM with the Tika archive on its class path,
// then Tika's classes loaded on the start's thread.
std::unique_ptr<JavaVmStart> BeginStart()
{
    return std::make_unique<JavaVmStart>(kArchiveName, Tika::kNetworkWait,
                                         g_heapBudgetMegabytes.load(), WarmUpTika);
}

// The EarlyStart whose start no engine has taken yet: its m_start.
std::mutex g_waitingMutex;
std::unique_ptr<JavaVmStart>* g_waiting = nullptr;

} // namespace

Tika::EarlyStart::EarlyStart()
{
    const std::lock_guard<std::mutex> lock(g_waitingMutex);
    if (g_waiting != nullptr)
        return;
    m_start = BeginStart();
    g_waiting = &m_start;
}

Tika::EarlyStart::~EarlyStart()
{
    {
        const std::lock_guard<std::mutex> lock(g_waitingMutex);
        if (g_waiting == &m_start)
            g_waiting = nullptr;
    }
    m_start.reset();
}

Tika::Tika()
{
    env = create_vm(&vm);
    if (env != nullptr) {
        m_deadline = std::make_unique<Deadline>(vm, env, kExtractionCpuBudget, kExtractionWallCap,
                                                kExtractionWallClockBound);
        if (!m_deadline->IsReady())
            env = nullptr;
    }
    if (env != nullptr && m_vmTemp->IsMade()) {
        VmTempFolder* folder = m_vmTemp.get();
        // A folder that no watch guards is not used: the watch is refused
        // only once an extraction has run, and none has.
        if (!m_deadline->AddWatch([folder] { return folder->IsOverBudget(); },
                                  kTempFolderCountedEvery, kTempBudgetPassed))
            env = nullptr;
    }
    if (env == nullptr) {
        std::perror("create_vm: NG");
        // No extraction will run, and the program is about to end.
        m_vmTemp->Remove();
    }
}

Tika::~Tika()
{
    if (m_start != nullptr)
        m_start->WaitUntilDone();
    m_parse.reset();
    m_deadline.reset();
    if (vm != nullptr) {
        vm->DestroyJavaVM();
        vm = nullptr;
    }
    m_vmTemp.reset();
}

bool Tika::isExistJRE()
{
    return env != nullptr && vm != nullptr;
}

void Tika::SetDeadlines(std::chrono::milliseconds cpuBudget, std::chrono::milliseconds wallCap)
{
    m_cpuBudget = cpuBudget;
    m_wallCap = wallCap;
}

void Tika::SetCpuPerMegabyte(std::chrono::milliseconds perMegabyte)
{
    m_cpuPerMegabyte = perMegabyte;
}

std::chrono::milliseconds Tika::CpuBudget(std::uintmax_t bytes) const
{
    // Past a terabyte the wall clock's bound ends any extraction first.
    const std::uintmax_t counted = std::min<std::uintmax_t>(bytes, 1000ULL * 1000 * 1000 * 1000);
    const auto allowance = std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(m_cpuPerMegabyte.count() * (counted / 1000)
                                                    / 1000));
    return m_cpuBudget + allowance;
}

void Tika::SetHeapBudget(unsigned megabytes)
{
    g_heapBudgetMegabytes = megabytes;
}

void Tika::SetWallClockBound(std::chrono::milliseconds bound)
{
    if (m_deadline != nullptr)
        m_deadline->SetWallClockBound(bound);
}

void Tika::SetTempBudget(std::uintmax_t bytes)
{
    m_vmTemp->SetBudget(bytes);
}

void Tika::RemoveTemporaryFiles()
{
    m_vmTemp->Remove();
}

void Tika::SetMaxTextCharacters(int characters)
{
    m_maxTextCharacters = characters;
}

int Tika::StopWhen(std::function<bool()> stop)
{
    if (m_deadline == nullptr || !m_deadline->AddWatch(std::move(stop), kStopTestInterval, kStopAsked))
        return -1;
    return 0;
}

JNIEnv* Tika::create_vm(JavaVM** jvm)
{
    {
        const std::lock_guard<std::mutex> lock(g_waitingMutex);
        if (g_waiting != nullptr) {
            m_start = std::move(*g_waiting);
            g_waiting = nullptr;
        }
    }
    if (m_start == nullptr)
        m_start = BeginStart();
    StartedJavaVm started = m_start->TakeVm();
    m_vmTemp = started.temp != nullptr ? std::move(started.temp) : std::make_unique<VmTempFolder>();
    *jvm = started.vm;
    // A VM that cannot be made safe for untrusted documents is not used.
    if (started.vm == nullptr || !started.safe)
        return nullptr;
    return AttachEngineThread(started.vm);
}

int Tika::ParseText(const char* url, char** text)
{
    return ParseText(url, /*resourceName=*/nullptr, Route::Gate, /*bytes=*/0, text);
}

int Tika::ParseText(const char* url, const char* resourceName, Route route, std::uintmax_t bytes,
                    char** text)
{
    // Tika's own failures (and the VM's) are the rest.
    m_failure = Failure::Unreadable;
    if (!isExistJRE())
        return -1;
    // Tika's classes and the VM's tuning, which the start's thread goes on
    // with while the window is made.
    m_start->WaitUntilDone();
    LocalFrame frame(env, 48);
    if (!frame.IsPushed())
        return -1;

    jobject urlObject = NewUrl(env, url);
    if (urlObject == nullptr) {
        m_failure = Failure::NotUrl;
        return -1;
    }
    std::unique_ptr<DocumentFile> opened;
    if (route == Route::Gate) {
        bool isOpened = false;
        std::string checkedUrl;
        Refusal refusal = Refusal::None;
        if (!IsFetchable(env, urlObject, &opened, &isOpened, &checkedUrl, &refusal)) {
            m_failure = RefusalFailure(refusal, opened.get());
            return -1;
        }
        // What is read is the file that was checked: Java would open the
        // path again, and find there whatever has taken the file's place
        // meanwhile. A file's URL then ends in a number, so Tika is given its
        // name apart; a jar URL keeps its entry's name.
        if (!checkedUrl.empty()) {
            urlObject = NewUrl(env, checkedUrl.c_str());
            if (urlObject == nullptr)
                return -1;
            if (isOpened && resourceName == nullptr)
                resourceName = opened->Name().c_str();
        }
        // A jar URL's entry has its archive's size as its allowance.
        if (opened != nullptr)
            bytes = opened->Bytes();
    }

    jobject tika = NewJavaObject(env, "org/apache/tika/Tika", "()V");
    if (tika == nullptr)
        return -1;
    // The parse's lookups, once for the VM.
    if (m_parse == nullptr)
        m_parse = std::make_unique<ParseToString>(env);
    if (!m_parse->IsReady())
        return -1;

    m_vmTemp->StartExtraction();
    m_deadline->SetLimits(CpuBudget(bytes), m_wallCap);
    m_deadline->Arm();
    bool cut = false;
    jstring result = m_parse->Parse(tika, urlObject, resourceName, m_maxTextCharacters, &cut);
    const int stop = m_deadline->Disarm();
    if (result == nullptr) {
        if (stop != Deadline::kNotStopped)
            m_failure = StopFailure(stop);
        else if (m_parse->RanOutOfHeap())
            m_failure = Failure::HeapBudget;
        return -1;
    }

    const StringUTFChars chars(env, result);
    if (chars.Chars() == nullptr)
        return -1;
    std::size_t n = chars.Length();
    if (cut)
        n = WithoutSplitCharacter(chars.Chars(), n);

    std::size_t length = 0;
    char* buffer = ModifiedUtf8ToUtf8(chars.Chars(), n, &length);
    if (buffer == nullptr)
        return -1;
    *text = buffer;
    m_textCut = cut;
    m_failure = Failure::None;
    return static_cast<int>(length);
}

int Tika::ParseTextFromFile(const char* path, char** text)
{
    const DocumentFile file(path);
    if (!file.IsRegular()) {
        m_failure = FileFailure(file.GetState());
        return -1;
    }
    // The file is read through the URL of its open descriptor: the very file
    // checked here, which the gate need not open and check again. No file
    // URL spells a path that is not UTF-8, but that one does. It does not
    // end in the file's name, so Tika is given the name apart, for the type
    // detection that matches its extension.
    const std::string opened = file.DescriptorUrl();
    if (!opened.empty())
        return ParseText(opened.c_str(), file.Name().c_str(), Route::CheckedFile, file.Bytes(),
                         text);
    // A file whose path no file URL of the buffer's length spells is not read.
    char url[kFileUrlBufferBytes];
    if (!IsUtf8(path) || ComposeFileUrl(path, url, sizeof url) < 0) {
        m_failure = Failure::CannotRead;
        return -1;
    }
    return ParseText(url, text);
}
