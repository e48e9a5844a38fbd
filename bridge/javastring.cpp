/*
 * Text bound for Java is re-encoded before the VM sees it; text from Java is held by
 * StringUTFChars, re-encoded into a temporary buffer and copied out.
 */
#include "javastring.h"

#include "jnicheck.h"
#include "mutf8.h"

StringUTFChars::StringUTFChars(JNIEnv* env, jstring string)
    : m_env(env)
    , m_string(string)
    , m_chars(env->GetStringUTFChars(string, nullptr))
{
    if (Failed(env, m_chars))
        m_chars = nullptr;
    else
        m_length = static_cast<std::size_t>(env->GetStringUTFLength(string));
}

StringUTFChars::~StringUTFChars()
{
    // The release needs m_string's reference still valid, so this must go before a local frame
    // holding it is popped.
    if (m_chars != nullptr)
        m_env->ReleaseStringUTFChars(m_string, m_chars);
}

jstring NewStringFromUtf8(JNIEnv* env, const char* utf8)
{
    jstring string = env->NewStringUTF(Utf8ToModifiedUtf8(utf8).c_str());
    return Failed(env, string) ? nullptr : string;
}

bool StringToUtf8(JNIEnv* env, jstring string, std::string* out)
{
    out->clear();
    if (string == nullptr)
        return true;
    const StringUTFChars chars(env, string);
    if (chars.Chars() == nullptr)
        return false;
    std::size_t length = 0;
    char* utf8 = ModifiedUtf8ToUtf8(chars.Chars(), chars.Length(), &length);
    if (utf8 == nullptr)
        return false;
    // The explicit length keeps embedded zeros: C0 80 arrives as one 00 byte, where assign(utf8)
    // would stop.
    out->assign(utf8, length);
    delete[] utf8;
    return true;
}

jobject NewUrl(JNIEnv* env, const char* utf8)
{
    jstring text = NewStringFromUtf8(env, utf8);
    if (text == nullptr)
        return nullptr;
    // The local reference `text` stays in the caller's frame.
    return NewJavaObject(env, "java/net/URL", "(Ljava/lang/String;)V", text);
}
