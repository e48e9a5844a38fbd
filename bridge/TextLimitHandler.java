package quarvel;

import org.apache.tika.sax.ContentHandlerDecorator;
import org.xml.sax.ContentHandler;

// The handler that ends a document's text at the engine's limit: the two
// methods that take characters are the engine's own (bridge/textlimit.cpp),
// registered as natives when the class is defined.
public final class TextLimitHandler extends ContentHandlerDecorator {
    public TextLimitHandler(ContentHandler handler) {
        super(handler);
    }

    @Override
    public native void characters(char[] ch, int start, int length);

    @Override
    public native void ignorableWhitespace(char[] ch, int start, int length);
}
