/*
 * Loads the discovery categories as a single page and puts a banded text footer under the table.
 * The footer is installed after each table reload, but is rebuilt only when the table no longer
 * carries the one held here.
 */
#include "OFGameDiscoveryController.h"

#include "OFFramedContentWrapperView.h"
#include "OFGameDiscoveryCategoryCell.h"
#include "OFGameDiscoveryService.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"

NS_IMPLEMENT_CLASS(OFGameDiscoveryController, OFPlayedGameController)

namespace {
UIView* patternedView(CGRect frame, const char* image) {
    // tiledView lets its result grow both ways; here only the width may follow, so a divider of 1
    // point stays 1 point high.
    UIView* view = OFGameDiscoveryCategoryCell::tiledView(frame, image);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return view;
}
}  // namespace

void OFGameDiscoveryController::doIndexActionWithPage(unsigned, OFInvocation* success, OFInvocation* failure) {
    // The front page is one page.
    OFGameDiscoveryService::getGameDiscoveryCategories(success, failure);
}

void OFGameDiscoveryController::viewWillAppear(bool animated) {
    setScope(kDiscoveryPage);
    OFPlayedGameController::viewWillAppear(animated);
    setTargetDiscoveryPageName("");
}

void OFGameDiscoveryController::_reloadTableData() {
    OFPlayedGameController::_reloadTableData();
    installFooter();
}

void OFGameDiscoveryController::installFooter() {
    UITableView* table = tableView();
    if (!table) return;
    // Repeated reloads stop here. A table with a different footer, or none, goes on to get a new
    // one.
    if (mFooterView && table->tableFooterView() == mFooterView.get()) return;
    UIView* host = view();
    // Inside a framed wrapper the content's own width counts, not that of the wrapper around it.
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(host))
        if (wrapper->wrappedView()) host = wrapper->wrappedView();
    const float width = host ? host->frame().size.width : table->frame().size.width;
    UIView* footer = patternedView(CGRectMake(0, 0, width, kFooterHeight), "OFGameDiscoveryGreyBG.png");
    footer->addSubview(patternedView(CGRectMake(0, 0, width, 1), "OFGameDiscoveryDividerTop.png"));
    // With a height of 32 the lower divider sits at y 31, inside the footer's last point.
    footer->addSubview(patternedView(CGRectMake(0, kFooterHeight - 1, width, 1), "OFGameDiscoveryDividerBottom.png"));
    auto* label = NSMakeAutoreleased<UILabel>([&](UILabel* l) { return l->initWithFrame(footer->bounds()); });
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::boldSystemFontOfSize(14));
    label->setTextColor(UIColor::whiteColor());
    label->setShadowColor(UIColor::blackColor());
    label->setShadowOffset(CGSizeMake(0, -1));
    label->setTextAlignment(UITextAlignmentCenter);
    // The text may shrink from 14 points down to 10 to fit a narrow table.
    label->setMinimumFontSize(10);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setText(kFooterText);
    footer->addSubview(label);
    // Kept so that the next call can recognise its own footer.
    mFooterView = footer;
    table->setTableFooterView(footer);
}
