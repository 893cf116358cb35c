/*
 * Shows a single downloaded resource as a list. The index action asks the service for the resource
 * by id, the answer's first object is turned into sections by the subclass, and the row lookups
 * then read cell name and resource from the descriptions in those sections.
 */
#include "OFTableSingleControllerHelper.h"

#include "OFPaginatedSeries.h"
#include "OFService.h"
#include "OFTableSectionCellDescription.h"

NS_IMPLEMENT_CLASS(OFTableSingleControllerHelper, OFTableControllerHelper)

NSMutableArray* OFTableSingleControllerHelper::tableSectionDescriptionsForResource(NSObject*) {
    forgotToOverride("tableSectionDescriptionsForResource:");
}

void OFTableSingleControllerHelper::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    // If the service is not an OFService, no request is made and neither invocation is used here.
    if (auto* service = dynamic_cast<OFService*>(getService())) service->getShowWithId(mResourceId, success, failure);
}

void OFTableSingleControllerHelper::_onDataLoaded(OFPaginatedSeries* series, bool) {
    // Old sections are dropped first, so an empty or null answer leaves none behind. The table is
    // reloaded in either case, and objects after the first are ignored.
    mSections = nullptr;
    if (series && series->count() > 0) mSections = tableSectionDescriptionsForResource(series->objectAtIndex(0));
    tableView()->reloadData();
}

NSObject* OFTableSingleControllerHelper::getResourceFromSection(NSMutableArray* pageObjects, unsigned row) {
    // A null list, a row past the end or an entry of another type gives null here, and an empty
    // name in the method below.
    auto* description = pageObjects && row < pageObjects->count()
                     ? dynamic_cast<OFTableSectionCellDescription*>(pageObjects->objectAtIndex(row))
                     : nullptr;
    return description ? description->resource() : nullptr;
}

std::string OFTableSingleControllerHelper::getCellControllerNameFromSection(NSMutableArray* pageObjects,
                                                                           unsigned row) {
    auto* description = pageObjects && row < pageObjects->count()
                     ? dynamic_cast<OFTableSectionCellDescription*>(pageObjects->objectAtIndex(row))
                     : nullptr;
    return description ? description->controllerName() : "";
}
