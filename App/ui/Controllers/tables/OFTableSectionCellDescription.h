#pragma once
// A row of a single-resource list: the cell to show and the resource it shows.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFTableSectionCellDescription : public NSObject {
    NS_CLASS(OFTableSectionCellDescription, NSObject)

    // Owned by the caller (+1).
    static OFTableSectionCellDescription* cellController(const std::string& controllerName, NSObject* resource);
    ~OFTableSectionCellDescription() override;

    NSObject* resource() const { return mResource; }
    void setResource(NSObject* resource) { mResource = resource; }
    const std::string& controllerName() const { return mControllerName; }
    void setControllerName(const std::string& name) { mControllerName = name; }

private:
    Ref<NSObject> mResource;
    std::string mControllerName;
};
