// Apache Tika's facade reads a URL's text in parseToString(URL): a Metadata,
// TikaInputStream.get(url, metadata), then its parser into a
// BodyContentHandler around a WriteOutContentHandler that stops writing at a
// limit and throws. The facade keeps the text when that handler's
// isWriteLimitReached(exception) says so, but on current Java runtimes the
// exception reaches it changed (Tika's tagged SAX exception sets its cause
// twice, which Java refuses with an IllegalStateException), so the facade
// throws the text away. These are the same steps through JNI, with the limit
// kept by a handler of the engine's own (TextLimit), which also tells a cut
// text from one that only ends in white space: the document is read once,
// and the text up to the limit is kept.
#pragma once

#include <jni.h>

#include <cstddef>

class ParseToString
{
public:
    // Looks up the classes and methods of the steps, and the parser of
    // `tika`, a facade object. Leaves no exception pending.
    ParseToString(JNIEnv* env, jobject tika);
    ParseToString(const ParseToString&) = delete;
    ParseToString& operator=(const ParseToString&) = delete;

    // Whether every lookup succeeded.
    bool IsReady() const { return m_ready; }

    // Reads the document at `url` into a string of at most `maxLength`
    // characters (UTF-16 units, as Java counts them), and stores in *cut
    // whether the document held more. Only white space past `maxLength`
    // (the line breaks that Tika ends paragraphs and documents with), in any
    // amount, is dropped without counting as a cut, so that a document of
    // exactly `maxLength` characters arrives whole. `resourceName` (UTF-8, or null)
    // replaces the name that Tika takes from the URL, which its type
    // detection matches against its name patterns. Gives null on any other
    // failure. Leaves no exception pending. The caller's local frame holds
    // the references made here.
    jstring Parse(jobject url, const char* resourceName, jint maxLength, bool* cut);

    // Whether the last Parse() failed for want of heap: what the parser
    // threw is an OutOfMemoryError, or was caused by one.
    bool RanOutOfHeap() const { return m_outOfHeap; }

private:
    JNIEnv* m_env;
    bool m_ready = false;
    bool m_outOfHeap = false;
    jobject m_parser = nullptr;
    jclass m_parserClass = nullptr;
    jmethodID m_parse = nullptr;
    jclass m_metadataClass = nullptr;
    jmethodID m_metadataInit = nullptr;
    jmethodID m_metadataSet = nullptr;
    jobject m_resourceNameKey = nullptr;
    jclass m_streamClass = nullptr;
    jmethodID m_streamGet = nullptr;
    jmethodID m_streamClose = nullptr;
    jclass m_writeOutClass = nullptr;
    jmethodID m_writeOutInit = nullptr;
    jmethodID m_toString = nullptr;
    jclass m_bodyClass = nullptr;
    jmethodID m_bodyInit = nullptr;
    jclass m_contextClass = nullptr;
    jmethodID m_contextInit = nullptr;
    jmethodID m_contextSet = nullptr;
};

// A text cut at a number of UTF-16 units may end in the first half of a
// character beyond the Basic Multilingual Plane: gives the byte count of the
// `n` bytes of modified UTF-8 without that half.
std::size_t WithoutSplitCharacter(const char* modifiedUtf8, std::size_t n);
