#pragma once
// A list of one downloaded resource: the screen turns that resource into
// sections of (cell name, resource) rows.
#include <string>

#include "OFTableControllerHelper.h"

class OFTableSingleControllerHelper : public OFTableControllerHelper {
    NS_CLASS(OFTableSingleControllerHelper, OFTableControllerHelper)

    const std::string& resourceId() const { return mResourceId; }
    void setResourceId(const std::string& resourceId) { mResourceId = resourceId; }

    // Required: the sections for the downloaded resource.
    virtual NSMutableArray* tableSectionDescriptionsForResource(NSObject* resource);

    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void _onDataLoaded(OFPaginatedSeries* series, bool incremental) override;
    NSObject* getResourceFromSection(NSMutableArray* pageObjects, unsigned row) override;
    std::string getCellControllerNameFromSection(NSMutableArray* pageObjects, unsigned row) override;

private:
    std::string mResourceId;
};
