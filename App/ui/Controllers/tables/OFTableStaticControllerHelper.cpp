/*
 * Builds the sections once when the view loads and adds the table header when the view appears.
 */
#include "OFTableStaticControllerHelper.h"

NS_IMPLEMENT_CLASS(OFTableStaticControllerHelper, OFTableControllerHelper)

NSMutableArray* OFTableStaticControllerHelper::buildTableSectionDescriptions() {
    forgotToOverride("buildTableSectionDescriptions");
}

void OFTableStaticControllerHelper::viewDidLoad() {
    OFTableControllerHelper::viewDidLoad();
    mSections = buildTableSectionDescriptions();
}

void OFTableStaticControllerHelper::viewWillAppear(bool animated) {
    OFTableControllerHelper::viewWillAppear(animated);
    // Appearing can happen many times for one loaded view, so an existing header is kept.
    if (!tableView()->tableHeaderView()) _createAndDisplayTableHeader();
}
