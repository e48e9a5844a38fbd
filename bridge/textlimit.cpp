#include "textlimit.h"

#include "jnicheck.h"
#include "textlimithandler_class.h"

#include <algorithm>

namespace {

const char kClassName[] = "quarvel/TextLimitHandler";
const char kDecoratorName[] = "org/apache/tika/sax/ContentHandlerDecorator";
const char kCharactersSignature[] = "([CII)V";

// The count of the extraction on this thread: the natives count here.
thread_local TextLimit::Count* t_current = nullptr;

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
        TextLimit::Count* count = t_current;
        if (count == nullptr || length <= 0)
            return;
        const TextLimit& limit = count->m_limit;
        const jint passed = std::min(length, count->m_room);
        if (passed > 0) {
            env->CallNonvirtualVoidMethod(self, limit.m_decorator.get(),
                                          ignorable ? limit.m_ignorableWhitespace
                                                    : limit.m_characters,
                                          ch, start, passed);
            if (env->ExceptionCheck())
                return;
            count->m_room -= passed;
        }
        if (passed < length)
            count->m_reached = true;
        jchar chunk[4096];
        for (jint at = start + passed; at < start + length;) {
            const jint n = std::min<jint>(jint(sizeof chunk / sizeof chunk[0]), start + length - at);
            env->GetCharArrayRegion(ch, at, n, chunk);
            if (env->ExceptionCheck())
                return;
            const jint white = jint(std::find_if_not(chunk, chunk + n, IsSpace) - chunk);
            if (white < n || white > count->m_whiteRoom) {
                count->m_cut = true;
                env->ThrowNew(limit.m_stop.get(), "the text's limit is reached");
                return;
            }
            count->m_whiteRoom -= white;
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

// The handler's class, defined in the application's class loader (which sees
// Tika's) the first time it is asked for; a local reference.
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
{
    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return;
    m_class = GlobalRef<jclass>(env, HandlerClass(env));
    m_decorator = FindGlobalClass(env, kDecoratorName);
    m_stop = FindGlobalClass(env, "org/xml/sax/SAXException");
    if (!m_class || !m_decorator || !m_stop)
        return;
    m_init = env->GetMethodID(m_class.get(), "<init>", "(Lorg/xml/sax/ContentHandler;)V");
    if (Failed(env, m_init))
        return;
    m_characters = env->GetMethodID(m_decorator.get(), "characters", kCharactersSignature);
    if (Failed(env, m_characters))
        return;
    m_ignorableWhitespace =
        env->GetMethodID(m_decorator.get(), "ignorableWhitespace", kCharactersSignature);
    if (Failed(env, m_ignorableWhitespace))
        return;
    m_ready = true;
}

TextLimit::Count::Count(const TextLimit& limit, jint characters)
    : m_limit(limit)
    , m_room(characters)
    , m_outer(t_current)
{
    t_current = this;
}

TextLimit::Count::~Count()
{
    t_current = m_outer;
}

jobject TextLimit::Count::Wrap(JNIEnv* env, jobject handler) const
{
    if (!m_limit.m_ready)
        return nullptr;
    jobject wrapped = env->NewObject(m_limit.m_class.get(), m_limit.m_init, handler);
    return Failed(env, wrapped) ? nullptr : wrapped;
}
