#include "textlimit.h"

#include "jnicheck.h"
#include "textlimithandler_class.h"

#include <algorithm>
#include <utility>

namespace {

const char kClassName[] = "quarvel/TextLimitHandler";
const char kDecoratorName[] = "org/apache/tika/sax/ContentHandlerDecorator";
const char kCharactersSignature[] = "([CII)V";

// The handler of the extraction on this thread: the natives find their
// counts here. Extractions run on one thread, one at a time, but an
// embedded document is parsed inside its container's parse.
thread_local TextLimit* t_current = nullptr;

// White space as Unicode counts it (the White_Space property): what shows as
// blank, in any script. Past the limit it carries no text, so it makes no
// cut: the line breaks and spaces that end most texts, the no-break spaces of
// a typeset page, the ideographic spaces of an East Asian one.
bool IsSpace(jchar c)
{
    if (c <= 0x20)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace

struct TextLimitNatives
{
    // Passes on what fits, drops white space past the limit, and stops the
    // parse at anything else there, or once that white space runs on past
    // its own bound.
    static void Take(JNIEnv* env, jobject self, jcharArray ch, jint start, jint length,
                     bool ignorable)
    {
        TextLimit* limit = t_current;
        if (limit == nullptr || length <= 0)
            return;
        const jint passed = std::min(length, limit->m_room);
        if (passed > 0) {
            env->CallNonvirtualVoidMethod(self, limit->m_decorator,
                                          ignorable ? limit->m_ignorableWhitespace
                                                    : limit->m_characters,
                                          ch, start, passed);
            if (env->ExceptionCheck())
                return;
            limit->m_room -= passed;
        }
        if (passed < length)
            limit->m_reached = true;
        jchar chunk[4096];
        for (jint at = start + passed; at < start + length;) {
            const jint n = std::min<jint>(jint(sizeof chunk / sizeof chunk[0]), start + length - at);
            env->GetCharArrayRegion(ch, at, n, chunk);
            if (env->ExceptionCheck())
                return;
            const jint white = jint(std::find_if_not(chunk, chunk + n, IsSpace) - chunk);
            if (white < n || white > limit->m_whiteRoom) {
                limit->m_cut = true;
                env->ThrowNew(limit->m_stop, "the text's limit is reached");
                return;
            }
            limit->m_whiteRoom -= white;
            at += n;
        }
    }
    static void JNICALL Characters(JNIEnv* env, jobject self, jcharArray ch, jint start, jint length)
    {
        Take(env, self, ch, start, length, /*ignorable=*/false);
    }
    static void JNICALL IgnorableWhitespace(JNIEnv* env, jobject self, jcharArray ch, jint start,
                                            jint length)
    {
        Take(env, self, ch, start, length, /*ignorable=*/true);
    }
};

namespace {

// The handler's class, made in the application's class loader (which sees
// Tika's) the first time it is asked for.
jclass HandlerClass(JNIEnv* env)
{
    jclass found = env->FindClass(kClassName);
    if (!Failed(env, found))
        return found;
    jobject loader = CallStaticObject(env, "java/lang/ClassLoader", "getSystemClassLoader",
                                      "()Ljava/lang/ClassLoader;");
    if (loader == nullptr)
        return nullptr;
    jclass made = env->DefineClass(kClassName, loader,
                                   reinterpret_cast<const jbyte*>(kTextLimitHandlerClass),
                                   jsize(sizeof kTextLimitHandlerClass));
    if (Failed(env, made))
        return nullptr;
    JNINativeMethod natives[] = {
        {const_cast<char*>("characters"), const_cast<char*>(kCharactersSignature),
         reinterpret_cast<void*>(&TextLimitNatives::Characters)},
        {const_cast<char*>("ignorableWhitespace"), const_cast<char*>(kCharactersSignature),
         reinterpret_cast<void*>(&TextLimitNatives::IgnorableWhitespace)},
    };
    if (env->RegisterNatives(made, natives, 2) != JNI_OK) {
        env->ExceptionClear();
        return nullptr;
    }
    return made;
}

} // namespace

TextLimit::TextLimit(JNIEnv* env)
    : m_env(env)
    , m_outer(t_current)
{
    t_current = this;
    m_class = HandlerClass(env);
    if (m_class == nullptr)
        return;
    // The natives run in frames of their own, where the references of this
    // one are not theirs to use.
    for (const auto& global : {std::make_pair(&m_decorator, kDecoratorName),
                               std::make_pair(&m_stop, "org/xml/sax/SAXException")}) {
        jclass local = env->FindClass(global.second);
        if (Failed(env, local))
            return;
        *global.first = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        if (Failed(env, *global.first))
            return;
    }
    m_init = env->GetMethodID(m_class, "<init>", "(Lorg/xml/sax/ContentHandler;)V");
    if (Failed(env, m_init))
        return;
    m_characters = env->GetMethodID(m_decorator, "characters", kCharactersSignature);
    if (Failed(env, m_characters))
        return;
    m_ignorableWhitespace = env->GetMethodID(m_decorator, "ignorableWhitespace", kCharactersSignature);
    if (Failed(env, m_ignorableWhitespace))
        return;
    m_ready = true;
}

TextLimit::~TextLimit()
{
    t_current = m_outer;
    for (jclass global : {m_decorator, m_stop})
        if (global != nullptr)
            m_env->DeleteGlobalRef(global);
}

jobject TextLimit::Wrap(jobject handler, jint limit)
{
    if (!m_ready)
        return nullptr;
    m_room = limit;
    m_whiteRoom = kWhiteSpacePastLimit;
    m_reached = false;
    m_cut = false;
    jobject wrapped = m_env->NewObject(m_class, m_init, handler);
    return Failed(m_env, wrapped) ? nullptr : wrapped;
}
