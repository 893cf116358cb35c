#pragma once
// Turns a REST reply document into values: a leaf element with text becomes a
// string, an empty leaf NSNull, an element with children a dictionary keyed by
// the children's names (a later sibling of a name replaces an earlier one),
// and an element marked list="true" an array of its children's values, where
// text-only children appear as one-entry dictionaries {name: text}.
// Used as the delegate of an NSXMLParser; `parseData` runs one over bytes.
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSXMLParser.h"
#include "Foundation/Ref.h"

class NSData;

class OFFBXMLHandler : public NSObject, public NSXMLParserDelegate {
    NS_CLASS(OFFBXMLHandler, NSObject)

    bool init() override;

    // Parses the bytes with this handler as the parser's delegate; false when
    // the document is malformed (parseError then says why).
    bool parseData(const NSData* data);

    NSError* parseError() const { return parseError_; }
    const std::string& rootName() const { return rootName_; }
    // NSNull for an empty or white-space-only root; nullptr before a parse.
    NSObject* rootObject() const { return rootObject_; }

    void didStartElement(NSXMLParser*, const std::string& elementName, const std::string&, const std::string&,
                         NSDictionary* attributes) override;
    void didEndElement(NSXMLParser*, const std::string& elementName, const std::string&, const std::string&) override;
    void foundCharacters(NSXMLParser*, const std::string& text) override;
    void foundCDATA(NSXMLParser*, NSData* data) override;
    void parseErrorOccurred(NSXMLParser*, NSError* error) override;

private:
    void flushCharacters();
    // The value at `index` of the stack, a null marker there first turned into a dictionary.
    NSObject* containerAt(std::size_t index);

    std::vector<Ref<NSObject>> stack_;
    std::vector<std::string> nameStack_;
    Ref<NSObject> rootObject_;
    std::string rootName_;
    std::string chars_;
    bool haveChars_ = false;
    Ref<NSError> parseError_;
};
