#include "tika.h"

#include "deadline.h"
#include "docfile.h"
#include "fileurl.h"
#include "javavm.h"
#include "jnicheck.h"
#include "mutf8.h"
#include "urlcheck.h"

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

// Tika::kNetworkWait, as the URL handlers' properties spell it.
const char kNetworkWaitMilliseconds[] = "10000";
static_assert(Tika::kNetworkWait == std::chrono::seconds(10), "kNetworkWaitMilliseconds disagrees");

// System properties that make the VM safe to hand untrusted documents,
// set once before the first extraction.
//
// The Tika archive brings its own Apache Xerces, which JAXP would pick and
// which lets XML parts of a document (an XLSX's sheets, for one) load external
// DTDs and entities from any file or URL. The JDK's own parsers honour the
// access properties that forbid that, and limit entity expansion.
//
// Image parsers load the JDK's imaging classes; without a headless VM those
// bring in its X11 toolkit, a second X client inside our GTK process.
const struct
{
    const char* key;
    const char* value;
} kSafeProperties[] = {
    {"java.awt.headless", "true"},
    {"javax.xml.parsers.SAXParserFactory",
     "com.sun.org.apache.xerces.internal.jaxp.SAXParserFactoryImpl"},
    {"javax.xml.parsers.DocumentBuilderFactory",
     "com.sun.org.apache.xerces.internal.jaxp.DocumentBuilderFactoryImpl"},
    {"javax.xml.accessExternalDTD", ""},
    {"javax.xml.accessExternalSchema", ""},
    {"javax.xml.accessExternalStylesheet", ""},
    {"jdk.xml.entityExpansionLimit", "64000"},
    // Connect and read timeouts of the http, https and ftp handlers, read
    // when their classes load: a thread blocked in the kernel on a silent
    // server is out of the deadline's reach.
    {"sun.net.client.defaultConnectTimeout", kNetworkWaitMilliseconds},
    {"sun.net.client.defaultReadTimeout", kNetworkWaitMilliseconds},
    // The engine configures log4j itself, once the VM is up (below): log4j
    // need not search the class path for a configuration of its own first.
    {"log4j.defaultInitOverride", "true"},
};

bool SetSafeProperties(JNIEnv* env)
{
    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return false;
    jclass systemClass = env->FindClass("java/lang/System");
    if (Failed(env, systemClass))
        return false;
    jmethodID setProperty = env->GetStaticMethodID(
        systemClass, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    if (Failed(env, setProperty))
        return false;
    for (const auto& property : kSafeProperties) {
        jstring key = env->NewStringUTF(property.key);
        if (Failed(env, key))
            return false;
        jstring value = env->NewStringUTF(property.value);
        if (Failed(env, value))
            return false;
        // The previous value, usually null, is of no interest.
        jobject previous = env->CallStaticObjectMethod(systemClass, setProperty, key, value);
        if (Raised(env))
            return false;
        env->DeleteLocalRef(previous);
        env->DeleteLocalRef(value);
        env->DeleteLocalRef(key);
    }
    return true;
}

// Settings for the running VM, made before its first extraction rather than
// as it starts: loading log4j from the Tika archive and the management bean
// costs some 80 ms, which the window need not wait for. Each one is an
// improvement, not a safeguard: where the class path or the VM lacks what it
// needs (no Tika archive, a runtime without HotSpot's flags) it is skipped,
// silently, and the engine works as it would without it.
//
// Tika's PDF parser logs through log4j, which nothing configures inside our
// VM: its root logger stays at DEBUG, so the parser builds a debug message
// for every token of every page only to throw it away (doubling the time a
// typeset PDF takes), and log4j complains on standard error that it has no
// appender. The root logger gets the level WARN and an appender on standard
// error.
void SetLog4jRootLevel(JNIEnv* env)
{
    LocalFrame frame(env, 16);
    if (!frame.IsPushed())
        return;
    jclass loggerClass = env->FindClass("org/apache/log4j/Logger");
    if (Failed(env, loggerClass))
        return;
    jmethodID getRootLogger =
        env->GetStaticMethodID(loggerClass, "getRootLogger", "()Lorg/apache/log4j/Logger;");
    if (Failed(env, getRootLogger))
        return;
    jobject root = env->CallStaticObjectMethod(loggerClass, getRootLogger);
    if (Failed(env, root))
        return;

    jclass levelClass = env->FindClass("org/apache/log4j/Level");
    if (Failed(env, levelClass))
        return;
    jfieldID warnField = env->GetStaticFieldID(levelClass, "WARN", "Lorg/apache/log4j/Level;");
    if (Failed(env, warnField))
        return;
    jobject warn = env->GetStaticObjectField(levelClass, warnField);
    if (Failed(env, warn))
        return;
    jmethodID setLevel = env->GetMethodID(loggerClass, "setLevel", "(Lorg/apache/log4j/Level;)V");
    if (Failed(env, setLevel))
        return;
    env->CallVoidMethod(root, setLevel, warn);
    if (Raised(env))
        return;

    jclass layoutClass = env->FindClass("org/apache/log4j/PatternLayout");
    if (Failed(env, layoutClass))
        return;
    jmethodID layoutInit = env->GetMethodID(layoutClass, "<init>", "(Ljava/lang/String;)V");
    if (Failed(env, layoutInit))
        return;
    jstring pattern = env->NewStringUTF("%p %c: %m%n");
    if (Failed(env, pattern))
        return;
    jobject layout = env->NewObject(layoutClass, layoutInit, pattern);
    if (Failed(env, layout))
        return;
    jclass appenderClass = env->FindClass("org/apache/log4j/ConsoleAppender");
    if (Failed(env, appenderClass))
        return;
    jmethodID appenderInit = env->GetMethodID(appenderClass, "<init>",
                                              "(Lorg/apache/log4j/Layout;Ljava/lang/String;)V");
    if (Failed(env, appenderInit))
        return;
    jstring target = env->NewStringUTF("System.err");
    if (Failed(env, target))
        return;
    jobject appender = env->NewObject(appenderClass, appenderInit, layout, target);
    if (Failed(env, appender))
        return;
    jmethodID addAppender =
        env->GetMethodID(loggerClass, "addAppender", "(Lorg/apache/log4j/Appender;)V");
    if (Failed(env, addAppender))
        return;
    env->CallVoidMethod(root, addAppender, appender);
    Raised(env);
}

// A large document grows the heap to its peak (a gigabyte for a few thousand
// pages), and the VM keeps that for good unless asked otherwise. HotSpot lets
// a running VM change these flags: a periodic collection while the program is
// idle, after which G1 shrinks the heap to what is live plus the free share
// allowed here and hands the rest back to the system. An idle engine pays a
// short concurrent collection every interval.
const struct
{
    const char* name;
    const char* value;
} kIdleHeapFlags[] = {
    {"MinHeapFreeRatio", "10"},
    {"MaxHeapFreeRatio", "30"},
    {"G1PeriodicGCInterval", "10000"}, // milliseconds
};

void SetIdleHeapFlags(JNIEnv* env)
{
    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return;
    jclass factoryClass = env->FindClass("java/lang/management/ManagementFactory");
    if (Failed(env, factoryClass))
        return;
    jmethodID getPlatformMXBean =
        env->GetStaticMethodID(factoryClass, "getPlatformMXBean",
                               "(Ljava/lang/Class;)Ljava/lang/management/PlatformManagedObject;");
    if (Failed(env, getPlatformMXBean))
        return;
    jclass beanClass = env->FindClass("com/sun/management/HotSpotDiagnosticMXBean");
    if (Failed(env, beanClass))
        return;
    jobject bean = env->CallStaticObjectMethod(factoryClass, getPlatformMXBean, beanClass);
    if (Failed(env, bean))
        return;
    jmethodID setVMOption =
        env->GetMethodID(beanClass, "setVMOption", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (Failed(env, setVMOption))
        return;
    for (const auto& flag : kIdleHeapFlags) {
        jstring name = env->NewStringUTF(flag.name);
        if (Failed(env, name))
            return;
        jstring value = env->NewStringUTF(flag.value);
        if (Failed(env, value))
            return;
        // A flag this VM lacks (G1's, under another collector) is refused
        // with an exception; the others are still set.
        env->CallVoidMethod(bean, setVMOption, name, value);
        Raised(env);
        env->DeleteLocalRef(value);
        env->DeleteLocalRef(name);
    }
}

void TuneRunningVm(JNIEnv* env)
{
    SetLog4jRootLevel(env);
    SetIdleHeapFlags(env);
}

} // namespace

Tika::Tika()
{
    env = create_vm(&vm);
    // A VM that cannot be made safe for untrusted documents is not used.
    if (env != nullptr && !SetSafeProperties(env))
        env = nullptr;
    if (env != nullptr) {
        m_deadline = std::make_unique<Deadline>(vm, env, kExtractionDeadline);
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

void Tika::SetDeadline(std::chrono::milliseconds deadline)
{
    if (m_deadline != nullptr)
        m_deadline->SetLength(deadline);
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
