#pragma once
// A list of sections the screen builds itself once (menus, settings): no
// request, no loading overlay.
#include "OFTableControllerHelper.h"

class OFTableStaticControllerHelper : public OFTableControllerHelper {
    NS_CLASS(OFTableStaticControllerHelper, OFTableControllerHelper)

    // Required: the sections to show.
    virtual NSMutableArray* buildTableSectionDescriptions();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    NSObject* getResourceFromSection(NSMutableArray*, unsigned) override { return nullptr; }
};
