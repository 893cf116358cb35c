#pragma once
// Every object the client receives from its server over the OAuth path. A
// class describes its XML through a field map (element name to setter,
// getter, nested class or list flag), built once; the reader turns a reply
// into a series of resources through the element-to-class map of the
// service that issued the request.
//
// Replies are untrusted: a reply the reader cannot take whole (not
// well-formed, nested too deep, too large a text, a number field holding
// letters, a sectioned reply without sections, a page header out of range)
// is refused as a whole and nothing of it is handed on.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Foundation/NSObject.h"

class NSDate;
class NSDictionary;
class NSMutableArray;
class NSMutableDictionary;
class OFPaginatedSeries;
class OFService;
class OFTableSectionDescription;
class OFXmlElement;

// Element name to resource class, as a service knows them.
using OFResourceMap = std::unordered_map<std::string, NSClass*>;

class OFResource : public NSObject {
    NS_CLASS(OFResource, NSObject)

    bool initWithId(const std::string& resourceId);

    const std::string& resourceId() const { return mResourceId; }
    void setResourceId(const std::string& resourceId) { mResourceId = resourceId; }

    // --- what each class answers (the base answers nothing) -------------------
    // The XML element name of the class.
    virtual std::string resourceName() const { return std::string(); }
    // The service that owns the class, nullptr when none is running.
    virtual OFService* service() const { return nullptr; }
    // The notification posted when such a resource arrives unasked.
    virtual std::string resourceDiscoveredNotification() const { return std::string(); }
    // The field map (element name to OFResourceField), built once per class
    // and kept for the life of the process. The base asserts: every class
    // read from XML has one.
    virtual NSDictionary* dataDictionary() const;

    // --- reading replies ------------------------------------------------------
    // The entry point for every reply; nullptr when the reply is refused.
    static OFPaginatedSeries* resourcesFromXml(OFXmlElement* root, const OFResourceMap& map);
    static OFPaginatedSeries* paginatedSeriesFromXml(OFXmlElement* element, const OFResourceMap& map);
    static OFTableSectionDescription* parseSection(OFXmlElement* element, const OFResourceMap& map);
    static OFResource* parseResource(OFXmlElement* element, const OFResourceMap& map);
    static OFResource* buildIdentifiedResource(OFXmlElement* element, NSClass* resourceClass,
                                               const OFResourceMap& map);
    static NSMutableArray* parseNestedResourceArrayFromXml(OFXmlElement* element, const OFResourceMap& map);
    void populateFromXml(OFXmlElement* element, const OFResourceMap& map);

    // The receiver alone as a "resources" document.
    std::string toResourceArrayXml();

    // --- the text rules setters use ---------------------------------------------
    // Numbers travel as decimal text. A text that is not one (letters,
    // trailing garbage) reads as 0 and marks the resource malformed, which
    // makes the reader refuse the reply. An empty text is 0.
    int intFromString(const std::string& text);
    int64_t longLongFromString(const std::string& text);
    double doubleFromString(const std::string& text);
    // Booleans: "1"/"true"/"yes" (and what the platform's boolValue takes) are
    // YES, anything else NO.
    static bool boolFromString(const std::string& text);
    // The server's time "yyyy-MM-dd'T'HH:mm:ss'Z'" (GMT), or whole seconds
    // since 1970; nullptr for an empty text; malformed otherwise.
    NSDate* dateFromString(const std::string& text);
    static std::string stringFromDate(const NSDate* date);
    bool isMalformed() const { return mMalformed; }
    void markMalformed() { mMalformed = true; }

    // A placeholder for "forgot to override" checks of subclasses.
    [[noreturn]] void forgotToOverride(const char* selector) const;

private:
    std::string mResourceId;
    bool mMalformed = false;
};

// The limits beyond which the reader refuses a reply.
struct OFResourceReaderLimits {
    static constexpr int kMaxDepth = 64;                    // nested elements below the root
    static constexpr std::size_t kMaxText = 1 << 20;        // bytes of one element's text
    static constexpr int64_t kMaxPageNumber = 100000000;    // page header fields
};
