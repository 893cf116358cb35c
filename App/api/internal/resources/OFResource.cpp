/*
 * Turns a reply's XML tree into resource objects, and a resource back into XML. resourcesFromXml
 * sets up a ReadState for the thread and walks the page or its sections; parseResource picks a
 * class by element name, buildIdentifiedResource creates the object, and populateFromXml hands
 * each known child to a setter, descending again for nested resources. A fault found at any depth
 * is recorded in the ReadState, which makes the loops stop and the whole reply be refused. Server
 * notices are held back until the reply has been accepted.
 */
#include "OFResource.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/Ref.h"
#include "OFDateFormatter.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFResourceField.h"
#include "OFServerNotification.h"
#include "OFTableSectionDescription.h"
#include "OFXmlElement.h"
#include "OFXmlResourceWriter.h"

NS_IMPLEMENT_CLASS(OFResource, NSObject, cls.method("setResourceId:", &OFResource::setResourceId);
                   cls.method("resourceId", &OFResource::resourceId);)

namespace {

// What one reading of a reply has found wrong; a reply with a fault is refused whole.
struct ReadState {
    int depth = 0;
    bool fault = false;
    std::vector<Ref<OFServerNotification>> notifications;  // shown once the reply is taken
};
// Null unless resourcesFromXml is running on this thread. The helpers below must cope with that,
// since the parsing methods can also run without it.
thread_local ReadState* tReadState = nullptr;

// Counts a level of nesting for the duration of a scope.
struct Nesting {
    // Lists and resources each take a level: a page is 1, its resource 2, an array in that
    // resource 3 and a resource in the array 4. Siblings reuse the level because the destructor
    // gives it back, also when the limit was passed. Without a ReadState nothing is counted.
    explicit Nesting(ReadState* state) : state_(state) {
        if (!state_) return;
        if (++state_->depth > OFResourceReaderLimits::kMaxDepth) state_->fault = true;
    }
    ~Nesting() {
        if (state_) --state_->depth;
    }
    bool tooDeep() const { return state_ && state_->depth > OFResourceReaderLimits::kMaxDepth; }
    ReadState* state_;
};

void fault() {
    if (tReadState) tReadState->fault = true;
}

bool faulted() { return tReadState && tReadState->fault; }

// The result points into the given text, which must outlive it. Text of blanks alone gives an
// empty view.
std::string_view trimmedResourceText(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return std::string_view(text).substr(begin, end - begin + 1);
}

// Succeeds only if the number takes up all of the text, so "12a" and "" fail. from_chars does not
// accept a leading plus, hence its removal: "+7" reads as 7.
template <class T>
bool parseWhole(std::string_view text, T& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

NSArg resourceArgumentFor(NSObject* object) { return object ? NSArg(object) : NSArg(); }

}  // namespace

bool OFResource::initWithId(const std::string& resourceId) {
    if (!init()) return false;
    setResourceId(resourceId);
    return true;
}

// A subclass that is read from XML must override this, as populateFromXml asks for it before
// looking at any child.
NSDictionary* OFResource::dataDictionary() const { forgotToOverride("dataDictionary"); }

void OFResource::forgotToOverride(const char* selector) const {
    NSAssert(false, "Controller '%s' forgot to override '%s'", className().c_str(), selector);
    std::abort();  // unreachable: the assertion raises
}

// --- text rules ------------------------------------------------------------------

int OFResource::intFromString(const std::string& text) {
    std::string_view t = trimmedResourceText(text);
    if (t.empty()) return 0;
    int value = 0;
    if (parseWhole(t, value)) return value;
    // Out of int's range: clamp like the platform, but letters are a fault.
    long long wide = 0;
    // "3000000000" does not fit an int but does fit here, so it gives INT32_MAX. A number beyond
    // 64 bits fails both attempts and is marked malformed like letters.
    if (parseWhole(t, wide)) return wide < 0 ? INT32_MIN : INT32_MAX;
    markMalformed();
    return 0;
}

// Unlike intFromString this does not clamp: a number beyond 64 bits marks the resource malformed.
// Empty text is a plain 0.
int64_t OFResource::longLongFromString(const std::string& text) {
    std::string_view t = trimmedResourceText(text);
    if (t.empty()) return 0;
    long long value = 0;
    if (parseWhole(t, value)) return value;
    markMalformed();
    return 0;
}

double OFResource::doubleFromString(const std::string& text) {
    std::string_view t = trimmedResourceText(text);
    if (t.empty()) return 0;
    double value = 0;
    // from_chars also accepts "inf" and "nan", so the finite check is what turns those into
    // malformed text.
    if (parseWhole(t, value) && std::isfinite(value)) return value;
    markMalformed();
    return 0;
}

bool OFResource::boolFromString(const std::string& text) { return NSStr::boolValue(text); }

NSDate* OFResource::dateFromString(const std::string& text) {
    std::string_view t = trimmedResourceText(text);
    if (t.empty()) return nullptr;
    long long seconds = 0;
    // Text that is wholly a number counts as seconds since 1970, so "86400" is the start of 2
    // January 1970 UTC. "2009-05-01" stops at the first dash and goes on to the formatter.
    if (parseWhole(t, seconds)) return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(seconds));
    NSDate* date = OFDateFormatter::railsFormatter()->dateFromString(std::string(t));
    if (!date) markMalformed();
    return date;
}

// A null date gives empty text, which dateFromString reads back as null without a fault.
std::string OFResource::stringFromDate(const NSDate* date) {
    return date ? OFDateFormatter::railsFormatter()->stringFromDate(date) : std::string();
}

// --- reading -------------------------------------------------------------------------

OFPaginatedSeries* OFResource::resourcesFromXml(OFXmlElement* root, const OFResourceMap& map) {
    if (!root) return nullptr;
    ReadState state;
    // The previous state is kept so that a reading started within another one on this thread does
    // not disturb it.
    ReadState* outer = tReadState;
    tReadState = &state;
    OFPaginatedSeries* series = nullptr;
    try {
        if (root->name() == "resource_sections") {
            series = OFPaginatedSeries::paginatedSeries();
            bool anySection = false;
            for (NSObject* object : *root->children()) {
                auto* child = static_cast<OFXmlElement*>(object);
                if (child->name() == "table_meta_data") {
                    series->setTableMetaDataObjects(parseNestedResourceArrayFromXml(child, map));
                } else if (child->name() == "resource_section") {
                    OFTableSectionDescription* section = parseSection(child, map);
                    if (section) series->addObject(section);
                    anySection = true;
                }
                if (state.fault) break;
            }
            // A sectioned reply needs at least one resource_section; other unknown children are
            // passed over. A plain page may be empty.
            if (!anySection) state.fault = true;
        } else {
            series = paginatedSeriesFromXml(root, map);
        }
    } catch (...) {
        // state is about to go out of scope, so the thread's pointer must be put back before the
        // exception leaves.
        tReadState = outer;
        throw;
    }
    tReadState = outer;
    if (state.fault || !series) {
        OFLog(kOFLogRankDiagnostic, "Refused a reply that does not read as resources ('%s')", root->name().c_str());
        return nullptr;
    }
    // Reached only for an accepted reply, and after the outer state is back, so nothing started by
    // showing a notice can write into this reading.
    for (auto& notice : state.notifications) OFNotification::sharedInstance()->showServerNotification(notice);
    return series;
}

OFPaginatedSeries* OFResource::paginatedSeriesFromXml(OFXmlElement* element, const OFResourceMap& map) {
    OFPaginatedSeries* series = OFPaginatedSeries::paginatedSeries();
    if (!element) return series;
    Nesting nesting(tReadState);
    if (nesting.tooDeep()) return series;
    for (NSObject* object : *element->children()) {
        auto* child = static_cast<OFXmlElement*>(object);
        const std::string& name = child->name();
        if (name == "table_meta_data") {
            series->setTableMetaDataObjects(parseNestedResourceArrayFromXml(child, map));
        } else if (name == OFPaginatedSeriesHeader::getElementName()) {
            OFPaginatedSeriesHeader* header = OFPaginatedSeriesHeader::paginationHeaderWithXml(child);
            if (!header) fault();
            series->setHeader(header);
        } else if (name == OFServerNotification::getResourceName()) {
            // Notices have a map of their own, so they are recognised even if the caller's map
            // does not list them.
            static const OFResourceMap notificationMap{{OFServerNotification::getResourceName(),
                                                        OFServerNotification::staticClass()}};
            auto* notice = dynamic_cast<OFServerNotification*>(parseResource(child, notificationMap));
            // During a reading the notice waits for the verdict on the reply; without one there is
            // no verdict to wait for, and it is shown at once.
            if (notice && tReadState)
                tReadState->notifications.emplace_back(notice);
            else if (notice)
                OFNotification::sharedInstance()->showServerNotification(notice);
        } else {
            OFResource* resource = parseResource(child, map);
            // An element of unknown type yields null and is skipped; it does not refuse the reply.
            if (resource) series->addObject(resource);
        }
        if (faulted()) break;
    }
    return series;
}

// Missing children leave the matching part of the section unset and are no fault.
OFTableSectionDescription* OFResource::parseSection(OFXmlElement* element, const OFResourceMap& map) {
    OFTableSectionDescription* section = NSCreate<OFTableSectionDescription>();
    if (!element) return section;
    if (OFXmlElement* name = element->getChildWithName("name")) section->setTitle(name->value().value_or(""));
    if (OFXmlElement* identifier = element->getChildWithName("identifier"))
        section->setIdentifier(identifier->value().value_or(""));
    if (OFXmlElement* resources = element->getChildWithName("resources"))
        section->setPage(paginatedSeriesFromXml(resources, map));
    return section;
}

OFResource* OFResource::parseResource(OFXmlElement* element, const OFResourceMap& map) {
    if (!element) return nullptr;
    auto found = map.find(element->name());
    // A name mapped to a null class is treated like a name that is not in the map.
    if (found == map.end() || !found->second) {
        OFLog(kOFLogRankDiagnostic, "'%s' is attempting to read an unknown resource type: '%s'", "OFResource",
              element->name().c_str());
        return nullptr;
    }
    return buildIdentifiedResource(element, found->second, map);
}

OFResource* OFResource::buildIdentifiedResource(OFXmlElement* element, NSClass* resourceClass,
                                                const OFResourceMap& map) {
    if (!resourceClass) return nullptr;
    NSObject* object = resourceClass->createInstance();
    auto* resource = dynamic_cast<OFResource*>(object);
    // A class outside the OFResource family is logged and skipped, without a fault.
    if (!resource) {
        OFLog(kOFLogRankDiagnostic, "'%s' does not inherit from '%s' and cannot be loaded as a resource.",
              resourceClass->name().c_str(), "OFResource");
        return nullptr;
    }
    resource->populateFromXml(element, map);
    // The text rules mark just the resource they are called on. This carries the mark over to the
    // reading, and as nested resources are also built here, a bad number deep inside refuses the
    // whole reply.
    if (resource->isMalformed()) fault();
    return resource;
}

NSMutableArray* OFResource::parseNestedResourceArrayFromXml(OFXmlElement* element, const OFResourceMap& map) {
    NSMutableArray* array = NSMutableArray::array();
    if (!element) return array;
    Nesting nesting(tReadState);
    if (nesting.tooDeep()) return array;
    for (NSObject* object : *element->children()) {
        OFResource* resource = parseResource(static_cast<OFXmlElement*>(object), map);
        if (resource) array->addObject(resource);
        if (faulted()) break;
    }
    return array;
}

void OFResource::populateFromXml(OFXmlElement* element, const OFResourceMap& map) {
    if (!element) return;
    Nesting nesting(tReadState);
    if (nesting.tooDeep()) return;
    NSDictionary* fields = dataDictionary();
    for (NSObject* object : *element->children()) {
        auto* child = static_cast<OFXmlElement*>(object);
        // The size is checked before the name, so an oversized text is malformed even in a field
        // nobody reads. Fields set before it keep their values.
        if (child->value() && child->value()->size() > OFResourceReaderLimits::kMaxText) {
            markMalformed();
            return;
        }
        // The id is taken here, so subclasses need not list it in dataDictionary, and an entry for
        // it there would not be used.
        if (child->name() == "id") {
            setResourceId(child->value().value_or(""));
            continue;
        }
        auto* field = dynamic_cast<OFResourceField*>(fields->objectForKey(child->name()));
        // Children the subclass does not list, or lists without a setter, are ignored.
        if (!field || !field->setter()) continue;
        NSArg value;
        if (field->isArray()) {
            // The items of an array are looked up in the map by their own element names.
            value = resourceArgumentFor(parseNestedResourceArrayFromXml(child, map));
        } else if (field->resourceClass()) {
            // Here the field itself names the class, so the child's element name need not be in
            // the map.
            value = resourceArgumentFor(buildIdentifiedResource(child, field->resourceClass(), map));
        } else if (child->value()) {
            value = *child->value();
        }
        // A child without text still reaches its setter, with an empty argument, so setters have
        // to accept one.
        performSelector(field->setter(), value);
        // This sees faults from nested resources. A malformed text of this resource is not in the
        // ReadState yet, so its remaining fields are still read.
        if (faulted()) return;
    }
}

// The writer takes a list, so the resource is wrapped in an array of one.
std::string OFResource::toResourceArrayXml() {
    return OFXmlResourceWriter::xmlStringFromResources(NSMutableArray::arrayWithObject(this));
}
