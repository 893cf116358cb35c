#pragma once
// A named group of objects of a TMX map. Each object is a dictionary: "name",
// "type", "width" and "height" as written, "x" and "y" as integer numbers in
// pixels with y measured up from the bottom of the map, and the object's own
// properties; keys whose attribute is missing are absent.
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCTMXObjectGroup : public NSObject {
    NS_CLASS(CCTMXObjectGroup, NSObject)

    bool init() override;

    // The group property's value, nullptr when absent.
    NSObject* propertyNamed(const std::string& name) const;
    // The first object whose "name" equals the argument, nullptr when none.
    NSMutableDictionary* objectNamed(const std::string& name) const;

    const std::string& groupName() const { return groupName_; }
    void setGroupName(const std::string& name) { groupName_ = name; }
    // Pixels.
    CGPoint positionOffset() const { return positionOffset_; }
    void setPositionOffset(CGPoint offset) { positionOffset_ = offset; }
    NSMutableArray* objects() const { return objects_.get(); }
    NSMutableDictionary* properties() const { return properties_.get(); }

private:
    std::string groupName_;
    CGPoint positionOffset_;
    Ref<NSMutableArray> objects_;
    Ref<NSMutableDictionary> properties_;
};
