#include "parsetostring.h"

#include "jnicheck.h"
#include "mutf8.h"

#include <climits>
#include <string>
#include <vector>

namespace {

// How many characters past the limit are read to see whether the document
// holds more than white space there: Tika closes each paragraph, cell and
// page with a line break, so a text of exactly the limit comes with a few.
constexpr jint kSpaceBeyondLimit = 1000;

bool IsSpace(jchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x0B;
}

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

} // namespace

ParseToString::ParseToString(JNIEnv* env, jobject tika)
    : m_env(env)
{
    jclass tikaClass = env->GetObjectClass(tika);
    jmethodID getParser =
        env->GetMethodID(tikaClass, "getParser", "()Lorg/apache/tika/parser/Parser;");
    if (Failed(env, getParser))
        return;
    m_parser = env->CallObjectMethod(tika, getParser);
    if (Failed(env, m_parser))
        return;
    m_parserClass = env->FindClass("org/apache/tika/parser/Parser");
    if (Failed(env, m_parserClass))
        return;
    m_parse = env->GetMethodID(m_parserClass, "parse",
                               "(Ljava/io/InputStream;Lorg/xml/sax/ContentHandler;"
                               "Lorg/apache/tika/metadata/Metadata;"
                               "Lorg/apache/tika/parser/ParseContext;)V");
    if (Failed(env, m_parse))
        return;

    m_metadataClass = env->FindClass("org/apache/tika/metadata/Metadata");
    if (Failed(env, m_metadataClass))
        return;
    m_metadataInit = env->GetMethodID(m_metadataClass, "<init>", "()V");
    if (Failed(env, m_metadataInit))
        return;
    m_metadataSet =
        env->GetMethodID(m_metadataClass, "set", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (Failed(env, m_metadataSet))
        return;
    jfieldID resourceNameKey =
        env->GetStaticFieldID(m_metadataClass, "RESOURCE_NAME_KEY", "Ljava/lang/String;");
    if (Failed(env, resourceNameKey))
        return;
    m_resourceNameKey = env->GetStaticObjectField(m_metadataClass, resourceNameKey);
    if (Failed(env, m_resourceNameKey))
        return;

    m_streamClass = env->FindClass("org/apache/tika/io/TikaInputStream");
    if (Failed(env, m_streamClass))
        return;
    m_streamGet = env->GetStaticMethodID(
        m_streamClass, "get",
        "(Ljava/net/URL;Lorg/apache/tika/metadata/Metadata;)Lorg/apache/tika/io/TikaInputStream;");
    if (Failed(env, m_streamGet))
        return;
    m_streamClose = env->GetMethodID(m_streamClass, "close", "()V");
    if (Failed(env, m_streamClose))
        return;

    m_writeOutClass = env->FindClass("org/apache/tika/sax/WriteOutContentHandler");
    if (Failed(env, m_writeOutClass))
        return;
    m_writeOutInit = env->GetMethodID(m_writeOutClass, "<init>", "(I)V");
    if (Failed(env, m_writeOutInit))
        return;
    m_isWriteLimitReached =
        env->GetMethodID(m_writeOutClass, "isWriteLimitReached", "(Ljava/lang/Throwable;)Z");
    if (Failed(env, m_isWriteLimitReached))
        return;
    m_toString = env->GetMethodID(m_writeOutClass, "toString", "()Ljava/lang/String;");
    if (Failed(env, m_toString))
        return;
    m_stringClass = env->FindClass("java/lang/String");
    if (Failed(env, m_stringClass))
        return;
    m_substring = env->GetMethodID(m_stringClass, "substring", "(II)Ljava/lang/String;");
    if (Failed(env, m_substring))
        return;

    m_bodyClass = env->FindClass("org/apache/tika/sax/BodyContentHandler");
    if (Failed(env, m_bodyClass))
        return;
    m_bodyInit = env->GetMethodID(m_bodyClass, "<init>", "(Lorg/xml/sax/ContentHandler;)V");
    if (Failed(env, m_bodyInit))
        return;

    m_contextClass = env->FindClass("org/apache/tika/parser/ParseContext");
    if (Failed(env, m_contextClass))
        return;
    m_contextInit = env->GetMethodID(m_contextClass, "<init>", "()V");
    if (Failed(env, m_contextInit))
        return;
    m_contextSet =
        env->GetMethodID(m_contextClass, "set", "(Ljava/lang/Class;Ljava/lang/Object;)V");
    if (Failed(env, m_contextSet))
        return;
    m_ready = true;
}

jstring ParseToString::Parse(jobject url, const char* resourceName, jint maxLength, bool* cut)
{
    JNIEnv* env = m_env;
    *cut = false;
    if (!m_ready)
        return nullptr;

    jobject metadata = env->NewObject(m_metadataClass, m_metadataInit);
    if (Failed(env, metadata))
        return nullptr;
    // Opens the document, and names it in the metadata after the URL's last
    // segment (a local file's own name).
    jobject stream = env->CallStaticObjectMethod(m_streamClass, m_streamGet, url, metadata);
    if (Failed(env, stream))
        return nullptr;
    StreamClose closing(env, stream, m_streamClose);
    if (resourceName != nullptr) {
        jstring name = env->NewStringUTF(Utf8ToModifiedUtf8(resourceName).c_str());
        if (Failed(env, name))
            return nullptr;
        env->CallVoidMethod(metadata, m_metadataSet, m_resourceNameKey, name);
        if (Raised(env))
            return nullptr;
    }

    const jint writeLimit =
        maxLength > INT_MAX - kSpaceBeyondLimit ? INT_MAX : maxLength + kSpaceBeyondLimit;
    jobject writeOut = env->NewObject(m_writeOutClass, m_writeOutInit, writeLimit);
    if (Failed(env, writeOut))
        return nullptr;
    jobject body = env->NewObject(m_bodyClass, m_bodyInit, writeOut);
    if (Failed(env, body))
        return nullptr;
    // Embedded documents (the entries of an archive) are read by the same parser.
    jobject context = env->NewObject(m_contextClass, m_contextInit);
    if (Failed(env, context))
        return nullptr;
    env->CallVoidMethod(context, m_contextSet, m_parserClass, m_parser);
    if (Raised(env))
        return nullptr;

    env->CallVoidMethod(m_parser, m_parse, stream, body, metadata, context);
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown != nullptr)
        env->ExceptionClear();
    if (!closing.Close())
        return nullptr;
    if (thrown != nullptr) {
        // The handler finds its own stop anywhere along the chain of causes:
        // wrapped by the parsers, or turned into the IllegalStateException
        // that the tagged SAX exception's constructor raises.
        const jboolean reached = env->CallBooleanMethod(writeOut, m_isWriteLimitReached, thrown);
        if (Raised(env) || reached != JNI_TRUE)
            return nullptr;
        *cut = true;
    }

    auto text = static_cast<jstring>(env->CallObjectMethod(writeOut, m_toString));
    if (Failed(env, text)) {
        *cut = false;
        return nullptr;
    }
    const jsize length = env->GetStringLength(text);
    if (length <= maxLength)
        return text;
    // Past the limit: cut, unless all that follows it is white space.
    if (!*cut) {
        std::vector<jchar> beyond(std::size_t(length - maxLength));
        env->GetStringRegion(text, maxLength, length - maxLength, beyond.data());
        if (Raised(env))
            return nullptr;
        for (const jchar c : beyond) {
            if (!IsSpace(c)) {
                *cut = true;
                break;
            }
        }
    }
    auto first = static_cast<jstring>(env->CallObjectMethod(text, m_substring, 0, maxLength));
    if (Failed(env, first)) {
        *cut = false;
        return nullptr;
    }
    return first;
}

std::size_t WithoutSplitCharacter(const char* modifiedUtf8, std::size_t n)
{
    // A high surrogate, U+D800 to U+DBFF, is ED A0..AF xx in modified UTF-8.
    const auto* bytes = reinterpret_cast<const unsigned char*>(modifiedUtf8);
    if (n >= 3 && bytes[n - 3] == 0xED && (bytes[n - 2] & 0xF0) == 0xA0)
        return n - 3;
    return n;
}
