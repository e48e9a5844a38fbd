// The handler that ends a document's text at the engine's limit. Tika's own
// WriteOutContentHandler counts every character towards its limit, white
// space included, and past it cannot tell a cut text from one that only
// ends in white space: Tika ends a plain text with a line break of its own
// and closes paragraphs, cells and pages with more, and a document may end in
// any amount of it. This handler passes the first characters up to the
// limit on to the handler it wraps, drops the white space past it, and stops
// the parse at the first other character there, which is what makes the
// text cut. White space past the limit is read up to a bound of its own:
// where it runs on beyond that, the parse is stopped there too and the text
// is cut, since what follows is not looked for.
//
// Nothing in Tika or the JDK does that, so the handler is a class of the
// engine's own, defined inside the VM (TextLimitHandler.java): a subclass of
// Tika's ContentHandlerDecorator whose two methods that take characters are
// native ones, written here.
#pragma once

#include <jni.h>

class TextLimit
{
public:
    // The most white space read past the limit before the parse is stopped:
    // a white tail of any length costs no more than this to pass over.
    static constexpr jint kWhiteSpacePastLimit = 1000 * 1000;

    // Looks up (making it once per VM) the handler's class. Leaves no
    // exception pending.
    explicit TextLimit(JNIEnv* env);
    ~TextLimit();
    TextLimit(const TextLimit&) = delete;
    TextLimit& operator=(const TextLimit&) = delete;

    bool IsReady() const { return m_ready; }

    // A new handler that gives `handler` at most `limit` characters (UTF-16
    // units, as Java counts them), valid for the life of this object and
    // only on the calling thread; null on failure.
    jobject Wrap(jobject handler, jint limit);

    // Whether something other than white space came past the limit, or
    // more white space than kWhiteSpacePastLimit.
    bool IsCut() const { return m_cut; }
    // Whether anything at all came past the limit: the text up to it is
    // whole.
    bool IsReached() const { return m_reached; }

private:
    friend struct TextLimitNatives;

    JNIEnv* m_env;
    bool m_ready = false;
    jclass m_class = nullptr;
    jclass m_decorator = nullptr; // global references, both
    jmethodID m_init = nullptr;
    jmethodID m_characters = nullptr;
    jmethodID m_ignorableWhitespace = nullptr;
    jclass m_stop = nullptr;      // org.xml.sax.SAXException
    jint m_room = 0;         // characters still passed on
    jint m_whiteRoom = 0;    // white space still read past the limit
    bool m_reached = false;
    bool m_cut = false;
    TextLimit* m_outer = nullptr; // the one this replaced on its thread
};
