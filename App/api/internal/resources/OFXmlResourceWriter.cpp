/*
 * Turns resources into a tree of OFXmlResourceNode objects and then into one XML string.
 * xmlStringFromResources runs the whole path: initWithResources builds the tree and
 * createXmlAsString prints it, so a field changed in between doesn't show. The two build methods
 * call each other for nested data; a resource's dataDictionary decides which fields are written,
 * and each field's getter supplies the value.
 */
#include "OFXmlResourceWriter.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "OFLogging.h"
#include "OFResource.h"
#include "OFResourceField.h"
#include "OFXmlResourceNode.h"

NS_IMPLEMENT_CLASS(OFXmlResourceWriter, NSObject)

OFXmlResourceWriter::~OFXmlResourceWriter() = default;

std::string OFXmlResourceWriter::xmlStringFromResources(NSArray* resources) {
    return xmlWriterWithResources(resources)->createXmlAsString();
}

OFXmlResourceWriter* OFXmlResourceWriter::xmlWriterWithResources(NSArray* resources) {
    return NSMakeAutoreleased<OFXmlResourceWriter>([&](OFXmlResourceWriter* w) { return w->initWithResources(resources); });
}

bool OFXmlResourceWriter::initWithResources(NSArray* resources) {
    mRoot = OFXmlResourceNode::nodeWithKey("resources", buildNodesFromResources(resources));
    return true;
}

// Needs a prior initWithResources, which sets mRoot.
std::string OFXmlResourceWriter::createXmlAsString() const { return mRoot->toXmlString(); }

NSArray* OFXmlResourceWriter::buildNodesFromResources(NSArray* resources) {
    NSMutableArray* nodes = NSMutableArray::array();
    // Null gives an empty list, so an array field without a value still becomes an empty element.
    if (!resources) return nodes;
    for (NSObject* object : *resources) {
        auto* resource = dynamic_cast<OFResource*>(object);
        if (!resource) continue;
        nodes->addObject(buildNodeFromResource(resource, resource->resourceName()));
    }
    return nodes;
}

OFXmlResourceNode* OFXmlResourceWriter::buildNodeFromResource(OFResource* resource, const std::string& key) {
    NSMutableArray* children = NSMutableArray::array();
    if (!resource) return OFXmlResourceNode::nodeWithKey(key, static_cast<NSArray*>(children));
    children->addObject(OFXmlResourceNode::nodeWithKey("id", std::optional<std::string>(resource->resourceId())));
    NSDictionary* fields = resource->dataDictionary();
    for (auto [fieldKey, object] : *fields) {
        auto* field = dynamic_cast<OFResourceField*>(object);
        if (!field) continue;
        // A field without a getter has no value to write, so it is logged and left out while the
        // other fields continue.
        if (!field->getter()) {
            OFLog(kOFLogRankDiagnostic, "Trying to serialize out resource without a getter (%@)", fieldKey);
            continue;
        }
        NSArg value = resource->performSelector(field->getter());
        // An array field becomes a wrapper named after the field, with its entries under their own
        // resource names; a nested resource takes the field's name itself.
        if (field->isArray()) {
            auto* array = dynamic_cast<NSArray*>(std::holds_alternative<NSObject*>(value) ? std::get<NSObject*>(value)
                                                                                          : nullptr);
            children->addObject(OFXmlResourceNode::nodeWithKey(fieldKey, buildNodesFromResources(array)));
        } else if (field->resourceClass()) {
            auto* nested = dynamic_cast<OFResource*>(
                std::holds_alternative<NSObject*>(value) ? std::get<NSObject*>(value) : nullptr);
            // A missing nested resource leaves its element out, whereas a plain value that isn't
            // text still leaves an empty one.
            if (nested) children->addObject(buildNodeFromResource(nested, fieldKey));
        } else if (auto* text = std::get_if<std::string>(&value)) {
            children->addObject(OFXmlResourceNode::nodeWithKey(fieldKey, std::optional<std::string>(*text)));
        } else {
            children->addObject(OFXmlResourceNode::nodeWithKey(fieldKey, std::optional<std::string>()));
        }
    }
    return OFXmlResourceNode::nodeWithKey(key, static_cast<NSArray*>(children));
}
