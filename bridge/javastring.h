// Java strings and URLs to and from the standard UTF-8 that the rest of the
// program speaks: JNI's own "UTF" functions speak modified UTF-8, which
// spells U+0000 and characters beyond the Basic Multilingual Plane
// differently. Each function leaves no exception pending.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

// The characters of a Java string in modified UTF-8, released when this goes.
class StringUTFChars
{
public:
    StringUTFChars(JNIEnv* env, jstring string);
    ~StringUTFChars();
    StringUTFChars(const StringUTFChars&) = delete;
    StringUTFChars& operator=(const StringUTFChars&) = delete;

    // Null when the VM could not give them.
    const char* Chars() const { return m_chars; }
    // Their count in bytes.
    std::size_t Length() const { return m_length; }

private:
    JNIEnv* m_env;
    jstring m_string;
    const char* m_chars;
    std::size_t m_length = 0;
};

// A Java string holding `utf8`; null when the VM could not make one.
jstring NewStringFromUtf8(JNIEnv* env, const char* utf8);

// A Java string's text as UTF-8 into *out (null as empty). Gives false when
// it could not be read.
bool StringToUtf8(JNIEnv* env, jstring string, std::string* out);

// A java.net.URL parsed by Java from `utf8`; null when Java refuses it.
jobject NewUrl(JNIEnv* env, const char* utf8);
