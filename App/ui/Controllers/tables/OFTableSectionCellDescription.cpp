/*
 * Builds a row description from a cell name and a resource; the new object is not autoreleased, so
 * the caller has to release it or hand it over.
 */
#include "OFTableSectionCellDescription.h"

NS_IMPLEMENT_CLASS(OFTableSectionCellDescription, NSObject)

OFTableSectionCellDescription::~OFTableSectionCellDescription() = default;

OFTableSectionCellDescription* OFTableSectionCellDescription::cellController(const std::string& controllerName,
                                                                             NSObject* resource) {
    auto* description = new OFTableSectionCellDescription();
    description->setControllerName(controllerName);
    description->setResource(resource);
    return description;
}
