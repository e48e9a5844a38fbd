#include "vmsettings.h"

#include "jnicheck.h"

#include <string>

namespace {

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
//
// A null value stands for the network wait, in milliseconds.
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
    {"sun.net.client.defaultConnectTimeout", nullptr},
    {"sun.net.client.defaultReadTimeout", nullptr},
    // The engine configures log4j itself, once the VM is up (below): log4j
    // need not search the class path for a configuration of its own first.
    {"log4j.defaultInitOverride", "true"},
};

// Java keeps every archive it opened for a jar URL open for good, and gives
// it again to each later URL that names the same path. The engine names a
// document's archive by its open descriptor, /proc/self/fd/N, whose number
// the next document's file takes again: that document would be read from
// the earlier archive. Each jar URL's archive is opened anew, and closed
// once read.
bool OpenEachArchiveAnew(JNIEnv* env)
{
    jstring protocol = env->NewStringUTF("jar");
    return !Failed(env, protocol)
        && CallStaticVoid(env, "java/net/URLConnection", "setDefaultUseCaches",
                          "(Ljava/lang/String;Z)V", protocol, JNI_FALSE);
}

} // namespace

bool SetSafeProperties(JNIEnv* env, std::chrono::milliseconds networkWait)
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
    const std::string wait = std::to_string(networkWait.count());
    for (const auto& property : kSafeProperties) {
        jstring key = env->NewStringUTF(property.key);
        if (Failed(env, key))
            return false;
        jstring value = env->NewStringUTF(property.value != nullptr ? property.value : wait.c_str());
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
    return OpenEachArchiveAnew(env);
}

namespace {

// Settings for the running VM, made before its first extraction rather than
// as it starts: loading log4j from the Tika archive and the management bean
// costs some 80 ms, which the window need not wait for. Each one is an
// improvement, not a safeguard: where the class path or the VM lacks what it
// needs (no Tika archive, a runtime without HotSpot's flags) it is skipped,
// silently, and the engine works as it would without it.
//
// Has `appender` leave out every event whose message holds `unlogged`
// (log4j's StringMatchFilter, told not to accept on a match). Gives whether
// it could.
bool KeepOffAppender(JNIEnv* env, jobject appender, const char* unlogged)
{
    jobject filter = NewJavaObject(env, "org/apache/log4j/varia/StringMatchFilter", "()V");
    if (filter == nullptr)
        return false;
    jstring match = env->NewStringUTF(unlogged);
    return !Failed(env, match)
        && CallVoid(env, filter, "setStringToMatch", "(Ljava/lang/String;)V", match)
        && CallVoid(env, filter, "setAcceptOnMatch", "(Z)V", JNI_FALSE)
        && CallVoid(env, appender, "addFilter", "(Lorg/apache/log4j/spi/Filter;)V", filter);
}

// Tika's PDF parser logs through log4j, which nothing configures inside our
// VM: its root logger stays at DEBUG, so the parser builds a debug message
// for every token of every page only to throw it away (doubling the time a
// typeset PDF takes), and log4j complains on standard error that it has no
// appender. The root logger gets the level WARN and an appender on standard
// error, which leaves out every message that holds `unlogged`.
void SetLog4jRootLevel(JNIEnv* env, const char* unlogged)
{
    LocalFrame frame(env, 16);
    if (!frame.IsPushed())
        return;
    jobject root = CallStaticObject(env, "org/apache/log4j/Logger", "getRootLogger",
                                    "()Lorg/apache/log4j/Logger;");
    if (root == nullptr)
        return;
    jclass loggerClass = env->FindClass("org/apache/log4j/Logger");
    if (Failed(env, loggerClass))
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

    jstring pattern = env->NewStringUTF("%p %c: %m%n");
    if (Failed(env, pattern))
        return;
    jobject layout =
        NewJavaObject(env, "org/apache/log4j/PatternLayout", "(Ljava/lang/String;)V", pattern);
    if (layout == nullptr)
        return;
    jstring target = env->NewStringUTF("System.err");
    if (Failed(env, target))
        return;
    jobject appender = NewJavaObject(env, "org/apache/log4j/ConsoleAppender",
                                     "(Lorg/apache/log4j/Layout;Ljava/lang/String;)V", layout, target);
    if (appender == nullptr)
        return;
    if (!KeepOffAppender(env, appender, unlogged))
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
    jclass beanClass = env->FindClass("com/sun/management/HotSpotDiagnosticMXBean");
    if (Failed(env, beanClass))
        return;
    jobject bean = CallStaticObject(env, "java/lang/management/ManagementFactory",
                                    "getPlatformMXBean",
                                    "(Ljava/lang/Class;)Ljava/lang/management/PlatformManagedObject;",
                                    beanClass);
    if (bean == nullptr)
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

} // namespace

void TuneRunningVm(JNIEnv* env, const char* unlogged)
{
    SetLog4jRootLevel(env, unlogged);
    SetIdleHeapFlags(env);
}

