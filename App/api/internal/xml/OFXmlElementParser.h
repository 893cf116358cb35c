#pragma once
// Builds an OFXmlElement tree from the XML parser's callbacks.
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "XMLParser.h"

class OFXmlElement;

class OFXmlElementParser : public NSObject {
    NS_CLASS(OFXmlElementParser, NSObject)

    // Installs the callbacks on the parser, with this object as user data.
    void attachTo(XMLParser* parser);
    // Hands the elements still open the children gathered for them, so that a
    // document cut short by an error keeps everything read. Call after a parse.
    void finish();
    OFXmlElement* rootObject() const { return rootObject_; }
    // Open elements, innermost last.
    std::size_t openElementCount() const { return loadingElements_.size(); }

private:
    static int startElement(void* user, const char* uri, const char* localName, const char* qName,
                            const XMLAttributeVector* attributes);
    static int endElement(void* user, const char* uri, const char* localName, const char* qName);
    static int characters(void* user, const char* bytes, int length);
    static void error(XMLParser* parser);
    // Gives the open element at `depth` the children gathered for it.
    void handOverChildren(std::size_t depth);

    std::vector<Ref<OFXmlElement>> loadingElements_;
    // The children of loadingElements_[k], gathered while it is open and made
    // into its array, at its final size, when it closes. Kept per depth so
    // that the vectors' room serves the next element at that depth.
    std::vector<std::vector<Ref<NSObject>>> pendingChildren_;
    Ref<OFXmlElement> rootObject_;
};
