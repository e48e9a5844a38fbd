#include "tika.h"

#include "deadline.h"
#include "docfile.h"
#include "fileurl.h"
#include "javavm.h"
#include "jnicheck.h"
#include "mutf8.h"
#include "urlcheck.h"
#include "vmsettings.h"

#include <cstdio>

namespace {

const char kClassPathOption[] = "-Djava.class.path=./tika-app-1.4.jar";

class StringUTFChars
{
public:
    StringUTFChars(JNIEnv* env, jstring string, const char* chars)
        : m_env(env)
        , m_string(string)
        , m_chars(chars)
    {
    }
    ~StringUTFChars() { m_env->ReleaseStringUTFChars(m_string, m_chars); }
    StringUTFChars(const StringUTFChars&) = delete;
    StringUTFChars& operator=(const StringUTFChars&) = delete;

private:
    JNIEnv* m_env;
    jstring m_string;
    const char* m_chars;
};

// The most characters of text taken from one document. Tika stops at 100,000
// by default, but on current Java runtimes that stop fails itself (Tika's
// tagged SAX exception sets its cause twice, which Java refuses), so every
// longer document gave no text at all. This limit is one that real documents
// stay under and that still bounds what a hostile one, such as a zip bomb,
// can make the process hold; a text past it fails like any unreadable one.
constexpr jint kMaxTextCharacters = 10 * 1000 * 1000;

} // namespace

Tika::Tika()
{
    env = create_vm(&vm);
    // A VM that cannot be made safe for untrusted documents is not used.
    if (env != nullptr && !SetSafeProperties(env))
        env = nullptr;
    if (env != nullptr) {
        m_deadline = std::make_unique<Deadline>(vm, env, kExtractionCpuBudget, kExtractionWallCap);
        if (!m_deadline->IsReady())
            env = nullptr;
    }
    if (env == nullptr)
        std::perror("create_vm: NG");
}

Tika::~Tika()
{
    m_deadline.reset();
    if (vm != nullptr) {
        vm->DestroyJavaVM();
        vm = nullptr;
    }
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

JNIEnv* Tika::create_vm(JavaVM** jvm)
{
    return StartJavaVM(jvm, kClassPathOption);
}

int Tika::ParseText(const char* url, char** text)
{
    if (!isExistJRE())
        return -1;
    if (!m_tuned) {
        TuneRunningVm(env);
        m_tuned = true;
    }
    LocalFrame frame(env, 16);
    if (!frame.IsPushed())
        return -1;

    const std::string javaUrl = Utf8ToModifiedUtf8(url);
    jstring urlString = env->NewStringUTF(javaUrl.c_str());
    if (Failed(env, urlString))
        return -1;

    jclass urlClass = env->FindClass("java/net/URL");
    if (Failed(env, urlClass))
        return -1;
    jmethodID urlInit = env->GetMethodID(urlClass, "<init>", "(Ljava/lang/String;)V");
    if (Failed(env, urlInit))
        return -1;
    jobject urlObject = env->NewObject(urlClass, urlInit, urlString);
    if (Failed(env, urlObject))
        return -1;
    std::unique_ptr<DocumentFile> opened;
    if (!IsFetchable(env, urlObject, &opened))
        return -1;

    jclass tikaClass = env->FindClass("org/apache/tika/Tika");
    if (Failed(env, tikaClass))
        return -1;
    jmethodID parseToString =
        env->GetMethodID(tikaClass, "parseToString", "(Ljava/net/URL;)Ljava/lang/String;");
    if (Failed(env, parseToString))
        return -1;
    jmethodID tikaInit = env->GetMethodID(tikaClass, "<init>", "()V");
    if (Failed(env, tikaInit))
        return -1;
    jobject tika = env->NewObject(tikaClass, tikaInit);
    if (Failed(env, tika))
        return -1;
    jmethodID setMaxStringLength = env->GetMethodID(tikaClass, "setMaxStringLength", "(I)V");
    if (Failed(env, setMaxStringLength))
        return -1;
    env->CallVoidMethod(tika, setMaxStringLength, kMaxTextCharacters);
    if (Raised(env))
        return -1;

    m_deadline->Arm();
    auto result = static_cast<jstring>(env->CallObjectMethod(tika, parseToString, urlObject));
    const bool failed = Failed(env, result);
    m_deadline->Disarm();
    if (failed)
        return -1;

    const char* chars = env->GetStringUTFChars(result, nullptr);
    if (Failed(env, chars))
        return -1;
    const StringUTFChars release(env, result, chars);
    const jsize n = env->GetStringUTFLength(result);

    std::size_t length = 0;
    char* buffer = ModifiedUtf8ToUtf8(chars, static_cast<std::size_t>(n), &length);
    if (buffer == nullptr)
        return -1;
    *text = buffer;
    return static_cast<int>(length);
}

int Tika::ParseTextFromFile(const char* path, char** text)
{
    const DocumentFile file(path);
    if (!file.IsRegular())
        return -1;
    // No file URL spells a name that is not UTF-8, but the opened file's own does.
    if (!IsUtf8(path)) {
        const std::string url = file.DescriptorUrl();
        return url.empty() ? -1 : ParseText(url.c_str(), text);
    }
    char url[kFileUrlBufferBytes];
    if (ComposeFileUrl(path, url, sizeof url) < 0)
        return -1;
    return ParseText(url, text);
}
