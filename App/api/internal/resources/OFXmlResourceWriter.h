#pragma once
// Writes resources out as one "resources" document, each resource an element
// named after its class whose first child is its "id".
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray;
class OFResource;
class OFXmlResourceNode;

class OFXmlResourceWriter : public NSObject {
    NS_CLASS(OFXmlResourceWriter, NSObject)

    static std::string xmlStringFromResources(NSArray* resources);
    // Autoreleased.
    static OFXmlResourceWriter* xmlWriterWithResources(NSArray* resources);
    bool initWithResources(NSArray* resources);
    std::string createXmlAsString() const;

    static NSArray* buildNodesFromResources(NSArray* resources);
    static OFXmlResourceNode* buildNodeFromResource(OFResource* resource, const std::string& key);

    ~OFXmlResourceWriter() override;

private:
    Ref<OFXmlResourceNode> mRoot;
};
