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

#include "globalref.h"

#include <jni.h>

class TextLimit
{
public:
    // The most white space read past the limit before the parse is stopped:
    // a white tail of any length costs no more than this to pass over.
    static constexpr jint kWhiteSpacePastLimit = 1000 * 1000;

    // Defines the handler's class in the VM, the first time one is made in
    // it, and looks up what its natives call. Leaves no exception pending.
    explicit TextLimit(JNIEnv* env);
    TextLimit(const TextLimit&) = delete;
    TextLimit& operator=(const TextLimit&) = delete;

    bool IsReady() const { return m_ready; }

    // One extraction's count of characters, on the calling thread: while it
    // lives, the handlers it wraps count here. An embedded document is
    // parsed inside its container's parse, by the same handlers.
    class Count
    {
    public:
        Count(const TextLimit& limit, jint characters);
        ~Count();
        Count(const Count&) = delete;
        Count& operator=(const Count&) = delete;

        // A new handler that gives `handler` at most the count's characters
        // (UTF-16 units, as Java counts them), a local reference; null on
        // failure.
        jobject Wrap(JNIEnv* env, jobject handler) const;

        // Whether something other than white space came past the limit, or
        // more white space than kWhiteSpacePastLimit.
        bool IsCut() const { return m_cut; }
        // Whether anything at all came past the limit: the text up to it is
        // whole.
        bool IsReached() const { return m_reached; }

    private:
        friend struct TextLimitNatives;

        const TextLimit& m_limit;
        jint m_room;                             // characters still passed on
        jint m_whiteRoom = kWhiteSpacePastLimit; // white space still read past the limit
        bool m_reached = false;
        bool m_cut = false;
        Count* m_outer; // the one this replaced on its thread
    };

private:
    friend struct TextLimitNatives;

    GlobalRef<jclass> m_class;
    GlobalRef<jclass> m_decorator; // ContentHandlerDecorator, whose methods pass characters on
    GlobalRef<jclass> m_stop;      // org.xml.sax.SAXException
    jmethodID m_init = nullptr;
    jmethodID m_characters = nullptr;
    jmethodID m_ignorableWhitespace = nullptr;
    bool m_ready = false;
};
