#include "parsetostring.h"

#include "javastring.h"
#include "jnicheck.h"
#include "mutf8.h"

namespace {

// Closes the document's stream on every way out, as the facade's finally
// does; Close() says whether closing failed.
class StreamClose
{
public:
    StreamClose(JNIEnv* env, jobject stream, jmethodID close)
        : m_env(env)
        , m_stream(stream)
        , m_close(close)
    {
    }
    ~StreamClose() { Close(); }
    StreamClose(const StreamClose&) = delete;
    StreamClose& operator=(const StreamClose&) = delete;

    // Call with no exception pending. Gives true when the stream is closed.
    bool Close()
    {
        if (m_stream == nullptr)
            return true;
        m_env->CallVoidMethod(m_stream, m_close);
        m_stream = nullptr;
        return !Raised(m_env);
    }

private:
    JNIEnv* m_env;
    jobject m_stream;
    jmethodID m_close;
};

// Whether `thrown`, or one of its causes, is an OutOfMemoryError. The
// collection that came before the error has freed what the parse held.
bool IsOutOfHeap(JNIEnv* env, jthrowable thrown)
{
    // A parser that wraps what it caught does so a few times at most.
    constexpr int kMostCauses = 16;
    LocalFrame frame(env, 2 * kMostCauses + 8);
    if (!frame.IsPushed())
        return false;
    jclass outOfMemory = env->FindClass("java/lang/OutOfMemoryError");
    if (Failed(env, outOfMemory))
        return false;
    jclass throwable = env->FindClass("java/lang/Throwable");
    if (Failed(env, throwable))
        return false;
    jmethodID getCause = env->GetMethodID(throwable, "getCause", "()Ljava/lang/Throwable;");
    if (Failed(env, getCause))
        return false;
    for (int i = 0; i < kMostCauses && thrown != nullptr; ++i) {
        if (env->IsInstanceOf(thrown, outOfMemory))
            return true;
        thrown = static_cast<jthrowable>(env->CallObjectMethod(thrown, getCause));
        if (Raised(env))
            return false;
    }
    return false;
}

} // namespace

ParseToString::ParseToString(JNIEnv* env)
    : m_env(env)
    , m_limit(env)
{
    const struct
    {
        GlobalRef<jclass>* cls;
        const char* name;
    } classes[] = {
        {&m_tikaClass, "org/apache/tika/Tika"},
        {&m_parserClass, "org/apache/tika/parser/Parser"},
        {&m_metadataClass, "org/apache/tika/metadata/Metadata"},
        {&m_streamClass, "org/apache/tika/io/TikaInputStream"},
        {&m_writeOutClass, "org/apache/tika/sax/WriteOutContentHandler"},
        {&m_bodyClass, "org/apache/tika/sax/BodyContentHandler"},
        {&m_contextClass, "org/apache/tika/parser/ParseContext"},
    };
    for (const auto& c : classes) {
        *c.cls = FindGlobalClass(env, c.name);
        if (!*c.cls)
            return;
    }

    enum Kind { kInstance, kStatic };
    const struct
    {
        jmethodID* id;
        jclass cls;
        Kind kind;
        const char* name;
        const char* signature;
    } methods[] = {
        {&m_getParser, m_tikaClass.get(), kInstance, "getParser", "()Lorg/apache/tika/parser/Parser;"},
        {&m_parse, m_parserClass.get(), kInstance, "parse",
         "(Ljava/io/InputStream;Lorg/xml/sax/ContentHandler;Lorg/apache/tika/metadata/Metadata;"
         "Lorg/apache/tika/parser/ParseContext;)V"},
        {&m_metadataInit, m_metadataClass.get(), kInstance, "<init>", "()V"},
        {&m_metadataSet, m_metadataClass.get(), kInstance, "set",
         "(Ljava/lang/String;Ljava/lang/String;)V"},
        {&m_streamGet, m_streamClass.get(), kStatic, "get",
         "(Ljava/net/URL;Lorg/apache/tika/metadata/Metadata;)Lorg/apache/tika/io/TikaInputStream;"},
        {&m_streamClose, m_streamClass.get(), kInstance, "close", "()V"},
        {&m_writeOutInit, m_writeOutClass.get(), kInstance, "<init>", "(I)V"},
        {&m_toString, m_writeOutClass.get(), kInstance, "toString", "()Ljava/lang/String;"},
        {&m_bodyInit, m_bodyClass.get(), kInstance, "<init>", "(Lorg/xml/sax/ContentHandler;)V"},
        {&m_contextInit, m_contextClass.get(), kInstance, "<init>", "()V"},
        {&m_contextSet, m_contextClass.get(), kInstance, "set",
         "(Ljava/lang/Class;Ljava/lang/Object;)V"},
    };
    for (const auto& m : methods) {
        *m.id = m.kind == kStatic ? env->GetStaticMethodID(m.cls, m.name, m.signature)
                                  : env->GetMethodID(m.cls, m.name, m.signature);
        if (Failed(env, *m.id))
            return;
    }

    jfieldID resourceNameKey =
        env->GetStaticFieldID(m_metadataClass.get(), "RESOURCE_NAME_KEY", "Ljava/lang/String;");
    if (Failed(env, resourceNameKey))
        return;
    jobject key = env->GetStaticObjectField(m_metadataClass.get(), resourceNameKey);
    if (Failed(env, key))
        return;
    m_resourceNameKey = GlobalRef<jobject>(env, key);
    env->DeleteLocalRef(key);
    m_ready = m_resourceNameKey && m_limit.IsReady();
}

void LoadParseClasses(JNIEnv* env)
{
    const ParseToString lookups(env);
}

jstring ParseToString::Parse(jobject tika, jobject url, const char* resourceName, jint maxLength,
                             bool* cut)
{
    JNIEnv* env = m_env;
    *cut = false;
    m_outOfHeap = false;
    if (!m_ready)
        return nullptr;

    jobject parser = env->CallObjectMethod(tika, m_getParser);
    if (Failed(env, parser))
        return nullptr;
    jobject metadata = env->NewObject(m_metadataClass.get(), m_metadataInit);
    if (Failed(env, metadata))
        return nullptr;
    // Opens the document, and names it in the metadata after the URL's last
    // segment (a local file's own name).
    jobject stream = env->CallStaticObjectMethod(m_streamClass.get(), m_streamGet, url, metadata);
    if (Failed(env, stream))
        return nullptr;
    StreamClose closing(env, stream, m_streamClose);
    if (resourceName != nullptr) {
        jstring name = NewStringFromUtf8(env, resourceName);
        if (name == nullptr)
            return nullptr;
        env->CallVoidMethod(metadata, m_metadataSet, m_resourceNameKey.get(), name);
        if (Raised(env))
            return nullptr;
    }

    // The writer holds all it is given; the limit is the handler's.
    jobject writeOut = env->NewObject(m_writeOutClass.get(), m_writeOutInit, jint(-1));
    if (Failed(env, writeOut))
        return nullptr;
    const TextLimit::Count limit(m_limit, maxLength);
    jobject limited = limit.Wrap(env, writeOut);
    if (limited == nullptr)
        return nullptr;
    jobject body = env->NewObject(m_bodyClass.get(), m_bodyInit, limited);
    if (Failed(env, body))
        return nullptr;
    // Embedded documents (the entries of an archive) are read by the same parser.
    jobject context = env->NewObject(m_contextClass.get(), m_contextInit);
    if (Failed(env, context))
        return nullptr;
    env->CallVoidMethod(context, m_contextSet, m_parserClass.get(), parser);
    if (Raised(env))
        return nullptr;

    env->CallVoidMethod(parser, m_parse, stream, body, metadata, context);
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown != nullptr)
        env->ExceptionClear();
    if (!closing.Close())
        return nullptr;
    // The limit's stop may reach here wrapped by the parsers, or turned into
    // the IllegalStateException that Tika's tagged SAX exception raises; a
    // parser may also have caught it and ended quietly. Whatever fails once
    // the text has reached the limit (Tika's zip bomb guard, which counts
    // the white space past it too) fails past the text that is kept: that
    // text is whole, and cut there.
    if (thrown != nullptr && !limit.IsCut() && !limit.IsReached()) {
        m_outOfHeap = IsOutOfHeap(env, thrown);
        return nullptr;
    }
    *cut = limit.IsCut() || thrown != nullptr;

    auto text = static_cast<jstring>(env->CallObjectMethod(writeOut, m_toString));
    if (Failed(env, text)) {
        *cut = false;
        return nullptr;
    }
    return text;
}

std::size_t WithoutSplitCharacter(const char* modifiedUtf8, std::size_t n)
{
    // A high surrogate, U+D800 to U+DBFF, is ED A0..AF xx in modified UTF-8.
    const auto* bytes = reinterpret_cast<const unsigned char*>(modifiedUtf8);
    if (n >= 3 && bytes[n - 3] == 0xED && (bytes[n - 2] & 0xF0) == 0xA0)
        return n - 3;
    return n;
}
