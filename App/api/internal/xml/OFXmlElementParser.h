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
    OFXmlElement* rootObject() const { return rootObject_; }
    // Open elements, innermost last.
    std::size_t openElementCount() const { return loadingElements_.size(); }

private:
    static int startElement(void* user, const char* uri, const char* localName, const char* qName,
                            const XMLAttributeVector* attributes);
    static int endElement(void* user, const char* uri, const char* localName, const char* qName);
    static int characters(void* user, const char* bytes, int length);
    static void error(XMLParser* parser);

    std::vector<Ref<OFXmlElement>> loadingElements_;
    Ref<OFXmlElement> rootObject_;
};
