#include "tika.h"

#include "gate/docfile.h"
#include "gate/fileurl.h"
#include "gate/urlcheck.h"
#include "guard/deadline.h"
#include "javastring.h"
#include "jnicheck.h"
#include "mutf8.h"
#include "parsetostring.h"
#include "vm/javavm.h"
#include "vm/programfolder.h"
#include "vm/vmsettings.h"
#include "vm/vmtemp.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

const char kArchiveName[] = "tika-app-1.4.jar";

// How often the guard counts what the VM's temporary folder holds while an
// extraction runs. Tika copies at several hundred megabytes a second, so this
// also bounds how far past its budget a folder can grow.
constexpr std::chrono::milliseconds kTempFolderCountedEvery{100};

} // namespace

Tika::Tika()
{
    m_vmTemp = std::make_unique<VmTempFolder>();
    env = create_vm(&vm);
    // A VM that cannot be made safe for untrusted documents is not used.
    if (env != nullptr && !SetSafeProperties(env))
        env = nullptr;
    if (env != nullptr) {
        m_deadline = std::make_unique<Deadline>(vm, env, kExtractionCpuBudget, kExtractionWallCap);
        if (!m_deadline->IsReady())
            env = nullptr;
    }
    if (env != nullptr && m_vmTemp->IsMade()) {
        VmTempFolder* folder = m_vmTemp.get();
        m_deadline->AddWatch([folder] { return folder->IsOverBudget(); }, kTempFolderCountedEvery);
    }
    if (env == nullptr) {
        std::perror("create_vm: NG");
        // No extraction will run, and the program is about to end.
        m_vmTemp->Remove();
    }
}

Tika::~Tika()
{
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
    if (m_deadline != nullptr)
        m_deadline->SetLimits(cpuBudget, wallCap);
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

void Tika::StopWhen(std::function<bool()> stop)
{
    if (m_deadline != nullptr)
        m_deadline->AddWatch(std::move(stop), kStopTestInterval);
}

JNIEnv* Tika::create_vm(JavaVM** jvm)
{
    // The archive beside the program: one in the working directory, which may
    // be any folder the user is in, would run as the program.
    const std::string archive = BesideProgram(kArchiveName);
    if (archive.empty()) {
        std::fprintf(stderr, "%s: the program's folder cannot be named on a class path\n",
                     kArchiveName);
        return nullptr;
    }
    const std::string classPath = "-Djava.class.path=" + archive;
    // The VM takes java.io.tmpdir as it starts: set later as a property, it
    // moves neither Files.createTempFile's files nor, on newer VMs,
    // File.createTempFile's.
    if (m_vmTemp != nullptr && m_vmTemp->IsMade())
        return StartJavaVM(jvm, classPath.c_str(), m_vmTemp->JavaOption().c_str());
    return StartJavaVM(jvm, classPath.c_str());
}

int Tika::ParseText(const char* url, char** text)
{
    return ParseText(url, /*resourceName=*/nullptr, text);
}

int Tika::ParseText(const char* url, const char* resourceName, char** text)
{
    if (!isExistJRE())
        return -1;
    if (!m_tuned) {
        TuneRunningVm(env);
        m_tuned = true;
    }
    LocalFrame frame(env, 48);
    if (!frame.IsPushed())
        return -1;

    jobject urlObject = NewUrl(env, url);
    if (urlObject == nullptr)
        return -1;
    std::unique_ptr<DocumentFile> opened;
    if (!IsFetchable(env, urlObject, &opened))
        return -1;

    jclass tikaClass = env->FindClass("org/apache/tika/Tika");
    if (Failed(env, tikaClass))
        return -1;
    jmethodID tikaInit = env->GetMethodID(tikaClass, "<init>", "()V");
    if (Failed(env, tikaInit))
        return -1;
    jobject tika = env->NewObject(tikaClass, tikaInit);
    if (Failed(env, tika))
        return -1;
    ParseToString parse(env, tika);
    if (!parse.IsReady())
        return -1;

    m_vmTemp->StartExtraction();
    m_deadline->Arm();
    bool cut = false;
    jstring result = parse.Parse(urlObject, resourceName, m_maxTextCharacters, &cut);
    m_deadline->Disarm();
    if (result == nullptr)
        return -1;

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
    return static_cast<int>(length);
}

int Tika::ParseTextFromFile(const char* path, char** text)
{
    const DocumentFile file(path);
    if (!file.IsRegular())
        return -1;
    // No file URL spells a path that is not UTF-8, but the opened file's own
    // does. Where that URL cannot end in the file's name, Tika is given the
    // name apart, for the type detection that matches its extension.
    if (!IsUtf8(path)) {
        const std::string url = file.DescriptorUrl();
        if (url.empty())
            return -1;
        const bool nameInUrl = IsUtf8(file.Name());
        return ParseText(url.c_str(), nameInUrl ? nullptr : file.Name().c_str(), text);
    }
    char url[kFileUrlBufferBytes];
    if (ComposeFileUrl(path, url, sizeof url) < 0)
        return -1;
    return ParseText(url, text);
}
