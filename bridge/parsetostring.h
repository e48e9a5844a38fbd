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

#include "globalref.h"
#include "textlimit.h"

#include <jni.h>

#include <cstddef>

class ParseToString
{
public:
    // Looks up the classes and methods of the steps, once for the VM, and
    // defines the limit's handler class. Leaves no exception pending. Used
    // on the calling thread only.
    explicit ParseToString(JNIEnv* env);
    ParseToString(const ParseToString&) = delete;
    ParseToString& operator=(const ParseToString&) = delete;

    // Whether every lookup succeeded.
    bool IsReady() const { return m_ready; }

    // Reads the document at `url` with the parser of `tika`, a facade
    // object, into a string of at most `maxLength` characters (UTF-16 units,
    // as Java counts them), and stores in *cut whether the document held
    // more. Only white space past `maxLength` (the line breaks that Tika ends
    // paragraphs and documents with), up to TextLimit::kWhiteSpacePastLimit
    // of it, is dropped without counting as a cut, so that a document of
    // exactly `maxLength` characters arrives whole. `resourceName` (UTF-8, or
    // null) replaces the name that Tika takes from the URL, which its type
    // detection matches against its name patterns. Gives null on any other
    // failure. Leaves no exception pending. The caller's local frame holds
    // the references made here.
    jstring Parse(jobject tika, jobject url, const char* resourceName, jint maxLength, bool* cut);

    // Whether the last Parse() failed for want of heap: what the parser
    // threw is an OutOfMemoryError, or was caused by one.
    bool RanOutOfHeap() const { return m_outOfHeap; }

private:
    JNIEnv* m_env;
    TextLimit m_limit;
    bool m_ready = false;
    bool m_outOfHeap = false;
    GlobalRef<jclass> m_tikaClass;
    jmethodID m_getParser = nullptr;
    GlobalRef<jclass> m_parserClass;
    jmethodID m_parse = nullptr;
    GlobalRef<jclass> m_metadataClass;
    jmethodID m_metadataInit = nullptr;
    jmethodID m_metadataSet = nullptr;
    GlobalRef<jobject> m_resourceNameKey;
    GlobalRef<jclass> m_streamClass;
    jmethodID m_streamGet = nullptr;
    jmethodID m_streamClose = nullptr;
    GlobalRef<jclass> m_writeOutClass;
    jmethodID m_writeOutInit = nullptr;
    jmethodID m_toString = nullptr;
    GlobalRef<jclass> m_bodyClass;
    jmethodID m_bodyInit = nullptr;
    GlobalRef<jclass> m_contextClass;
    jmethodID m_contextInit = nullptr;
    jmethodID m_contextSet = nullptr;
};

// Loads the classes of a parse, the limit's handler class included, so that
// the first extraction finds them loaded: the lookups made and dropped.
void LoadParseClasses(JNIEnv* env);

// A text cut at a number of UTF-16 units may end in the first half of a
// character beyond the Basic Multilingual Plane: gives the byte count of the
// `n` bytes of modified UTF-8 without that half.
std::size_t WithoutSplitCharacter(const char* modifiedUtf8, std::size_t n);
