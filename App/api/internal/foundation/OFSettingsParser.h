#pragma once
// Reads the client's settings file: a root "config" holding "environment-release",
// whose child elements are the settings (element name = key, text = value).
// Other sections are skipped; text is kept as written, untrimmed.
#include <string>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSData;
struct XMLParser;

class OFSettingsParser : public NSObject {
    NS_CLASS(OFSettingsParser, NSObject)

    // The bundle resource NAME.xml, read; nullptr when there is no such file.
    static OFSettingsParser* parserWithFilename(const std::string& name);
    static OFSettingsParser* parserWithData(const NSData* data);
    bool initWithData(const NSData* data);

    // Key to value (NSString).
    NSMutableDictionary* keys() const { return keys_; }
    int state() const { return state_; }

private:
    static int startElement(void* user, const char* uri, const char* localName, const char* qName,
                            const struct XMLAttributeVector* attributes);
    static int endElement(void* user, const char* uri, const char* localName, const char* qName);
    static int characters(void* user, const char* bytes, int length);

    int state_ = 0;
    int nestedDepth_ = 0;  // elements open inside the setting being read
    Ref<NSMutableDictionary> keys_;
    std::string partialData_;
    std::string readingElementName_;
};
