#include "textlimit.h"

#include "jnicheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kClassName[] = "quarvel/TextLimitHandler";
const char kDecoratorName[] = "org/apache/tika/sax/ContentHandlerDecorator";
const char kCharactersSignature[] = "([CII)V";

// The handler of the extraction on this thread: the natives find their
// counts here. Extractions run on one thread, one at a time, but an
// embedded document is parsed inside its container's parse.
thread_local TextLimit* t_current = nullptr;

bool IsSpace(jchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x0B;
}

// The class file of
//   public final class quarvel.TextLimitHandler extends ContentHandlerDecorator {
//       public TextLimitHandler(ContentHandler handler) { super(handler); }
//       public native void characters(char[] ch, int start, int length);
//       public native void ignorableWhitespace(char[] ch, int start, int length);
//   }
// in the class file format of Java 6, which needs no stack maps.
std::vector<unsigned char> HandlerClassFile()
{
    std::vector<unsigned char> out;
    auto u1 = [&](unsigned v) { out.push_back(static_cast<unsigned char>(v)); };
    auto u2 = [&](unsigned v) { u1(v >> 8 & 0xFF); u1(v & 0xFF); };
    auto u4 = [&](std::uint32_t v) { u2(v >> 16); u2(v & 0xFFFF); };
    auto utf8 = [&](const std::string& s) { u1(1); u2(unsigned(s.size())); out.insert(out.end(), s.begin(), s.end()); };

    u4(0xCAFEBABE);
    u2(0);  // minor version
    u2(50); // major version: Java 6
    u2(13); // constant pool entries, plus one
    utf8(kClassName);                           // #1
    u1(7); u2(1);                               // #2 Class #1
    utf8(kDecoratorName);                       // #3
    u1(7); u2(3);                               // #4 Class #3
    utf8("<init>");                             // #5
    utf8("(Lorg/xml/sax/ContentHandler;)V");    // #6
    u1(12); u2(5); u2(6);                       // #7 NameAndType #5 #6
    u1(10); u2(4); u2(7);                       // #8 Methodref #4 #7
    utf8("Code");                               // #9
    utf8("characters");                         // #10
    utf8(kCharactersSignature);                 // #11
    utf8("ignorableWhitespace");                // #12
    u2(0x0031); // public final super
    u2(2);      // this class
    u2(4);      // super class
    u2(0);      // interfaces
    u2(0);      // fields
    u2(3);      // methods
    // The constructor: aload_0, aload_1, invokespecial #8, return.
    u2(0x0001); u2(5); u2(6); u2(1);
    u2(9); u4(18); u2(2); u2(2); u4(6);
    for (unsigned byte : {0x2A, 0x2B, 0xB7, 0x00, 0x08, 0xB1})
        u1(byte);
    u2(0); u2(0);
    // The two natives.
    for (unsigned name : {10u, 12u}) {
        u2(0x0101); u2(name); u2(11); u2(0);
    }
    u2(0); // class attributes
    return out;
}

} // namespace

struct TextLimitNatives
{
    // Passes on what fits, drops white space past the limit, and stops the
    // parse at anything else there.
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
        jchar chunk[4096];
        for (jint at = start + passed; at < start + length;) {
            const jint n = std::min<jint>(jint(sizeof chunk / sizeof chunk[0]), start + length - at);
            env->GetCharArrayRegion(ch, at, n, chunk);
            if (env->ExceptionCheck())
                return;
            if (!std::all_of(chunk, chunk + n, IsSpace)) {
                limit->m_cut = true;
                env->ThrowNew(limit->m_stop, "the text's limit is reached");
                return;
            }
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
    const std::vector<unsigned char> bytes = HandlerClassFile();
    jclass made = env->DefineClass(kClassName, loader, reinterpret_cast<const jbyte*>(bytes.data()),
                                   jsize(bytes.size()));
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
    m_cut = false;
    jobject wrapped = m_env->NewObject(m_class, m_init, handler);
    return Failed(m_env, wrapped) ? nullptr : wrapped;
}
