/*
 * Stands in for a real list screen and its server, so that list tests run without a network. A
 * Stage puts a root controller into a navigation controller, in a window the test driver draws;
 * the test then plays the server by handing a recorded request a series built here, or a failure.
 * The cells carry predictable texts and heights, which a test reads back as plain strings. Stage's
 * constructor must finish before a request is answered, since it is what brings the root on
 * screen.
 */
#include "ListTestScreens.h"

#include <cmath>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UITableView.h"

NS_IMPLEMENT_CLASS(OFListTestRowCell, OFTableCellHelper)
NS_IMPLEMENT_CLASS(OFListTestConstantCell, OFListTestRowCell)
NS_IMPLEMENT_CLASS(OFListTestLeadCell, OFTableCellHelper)
NS_IMPLEMENT_CLASS(OFListTestActionCell, OFTableCellHelperActionCell)
NS_IMPLEMENT_CLASS(OFListTestHeaderController, OFViewController)
NS_IMPLEMENT_CLASS(ListTestScreen, OFTableSequenceControllerHelper)
NS_IMPLEMENT_CLASS(StaticTestScreen, OFTableStaticControllerHelper)

bool OFListTestRowCell::initOFTableCellHelper(const std::string& name) {
    if (!OFTableCellHelper::initOFTableCellHelper(name)) return false;
    label = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(10, 5, 200, 20)); });
    label->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(label);
    return true;
}

// Runs again whenever the cell is given another resource, so text and height are both set afresh.
// A null or other kind of resource counts as an empty id: text "-", height 40.
void OFListTestRowCell::onResourceChanged(NSObject* resource) {
    ++configured;
    auto* r = dynamic_cast<OFResource*>(resource);
    std::string id = r ? r->resourceId() : "";
    label->setText(id.empty() ? "-" : "row " + id);
    // The last digit of the id picks one of three heights, so that lists have uneven rows: "9"
    // gives 40 + 10 * 0 = 40, "11" gives 50, "12" gives 60. An id must end in a decimal digit for
    // this to hold.
    int digit = id.empty() ? 0 : id.back() - '0';
    CGRect frame = this->frame();
    frame.size.height = 40 + 10 * (digit % 3);
    setFrame(frame);
}

bool OFListTestLeadCell::initOFTableCellHelper(const std::string& name) {
    if (!OFTableCellHelper::initOFTableCellHelper(name)) return false;
    textLabel()->setText("Leading");
    setUserInteractionEnabled(false);
    return true;
}

bool OFListTestActionCell::initOFTableCellHelper(const std::string& name) {
    if (!OFTableCellHelperActionCell::initOFTableCellHelper(name)) return false;
    button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    button->setFrame(CGRectMake(10, 5, 80, 30));
    button->setTitle("Act", UIControlStateNormal);
    button->setTag(7);
    button->addTarget(this, sel("buttonPressed:"), UIControlEventTouchUpInside);
    contentView()->addSubview(button);
    return true;
}

void OFListTestHeaderController::loadView() {
    UIView* header = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 50)); });
    setView(header);
}

NSMutableArray* StaticTestScreen::buildTableSectionDescriptions() {
    NSMutableArray* cells = NSMutableArray::array();
    for (const char* title : {"Settings", "Help"}) {
        auto* cell = NSMakeAutoreleased<OFTableCellHelper>([](OFTableCellHelper* c) { return c->initOFTableCellHelper("Menu"); });
        cell->textLabel()->setText(title);
        cells->addObject(cell);
    }
    NSMutableArray* sections = NSMutableArray::array();
    sections->addObject(OFTableSectionDescription::sectionWithTitleAndStaticCells("", cells));
    return sections;
}

namespace listtest {

OFResource* resource(const std::string& id) {
    return NSMakeAutoreleased<OFResource>([&](OFResource* r) { return r->initWithId(id); });
}

// Sets no header, unlike page(); an empty list of ids gives a series without rows.
OFPaginatedSeries* series(const std::vector<std::string>& ids) {
    OFPaginatedSeries* s = OFPaginatedSeries::paginatedSeries();
    for (const std::string& id : ids) s->addObject(resource(id));
    return s;
}

// The ids run on from `first`, and the paging numbers are taken as given, not checked against
// `count`. page(4, 2, 2, 3, 2, 5) holds rows 4 and 5 as the second page of two, at offset (2 - 1)
// * 3 = 3.
OFPaginatedSeries* page(int first, int count, int currentPage, int perPage, int totalPages, int totalObjects) {
    OFPaginatedSeries* s = OFPaginatedSeries::paginatedSeries();
    for (int i = 0; i < count; ++i) s->addObject(resource(std::to_string(first + i)));
    auto* header = NSCreate<OFPaginatedSeriesHeader>();
    header->setCurrentPage(currentPage);
    header->setPerPage(perPage);
    header->setTotalPages(totalPages);
    header->setTotalObjects(totalObjects);
    header->setCurrentOffset((currentPage - 1) * perPage);
    s->setHeader(header);
    return s;
}

Stage::Stage(UIViewController* root, bool landscape) : driver("iphone", landscape ? 3 : 1) {
    window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeVisible();
    window->makeKeyWindow();
    if (landscape) {
        dashboard = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        // A quarter turn about the centre makes the 480 by 320 view cover the 320 by 480 window
        // exactly.
        dashboard->setCenter(CGPointMake(160, 240));
        dashboard->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
    } else {
        dashboard = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    }
    window->addSubview(dashboard);
    nav = NSMakeAutoreleased<OFNavigationController>(
        [&](OFNavigationController* n) { return n->initWithRootViewController(root); });
    dashboard->addSubview(nav->view());
    // The bounds, not the frame: in landscape they stay 480 by 320, while the frame is that of the
    // turned view.
    nav->view()->setFrame(dashboard->bounds());
    // No parent controller passes these on, so they are called by hand, once the view is in the
    // window.
    nav->viewWillAppear(false);
    nav->viewDidAppear(false);
    driver.runReady();
    window->layoutIfNeeded();
}

Stage::~Stage() {
    // Lets running animations end while the views are still in place.
    driver.settle(2);
    nav->view()->removeFromSuperview();
    window->setHidden(true);
}

void Stage::answer(const ListRequest& request, OFPaginatedSeries* s) {
    request.success->invokeWith(s);
    // The reply arrives, and the overlay finishes sliding away.
    driver.settle(2);
    window->layoutIfNeeded();
}

// The failure callback gets null, so a screen under test must not expect an error object.
void Stage::fail(const ListRequest& request) {
    request.failure->invokeWith(nullptr);
    driver.settle(2);
}

// Only cells in view are listed, so scroll first to read a row further down. A cell of no known
// kind still adds an empty string, which keeps the positions in step with the visible cells.
std::vector<std::string> rowTexts(UITableView* table) {
    table->layoutIfNeeded();
    std::vector<std::string> texts;
    for (UITableViewCell* cell : table->visibleCells()) {
        std::string text;
        // The test's own cells are tried before the label with tag 2, which is where the load-more
        // text, such as "Load 3 More", is found. OFListTestConstantCell is caught here too,
        // through its base class.
        if (auto* row = dynamic_cast<OFListTestRowCell*>(cell))
            text = row->label->text();
        else if (auto* lead = dynamic_cast<OFListTestLeadCell*>(cell))
            text = lead->textLabel()->text();
        else if (dynamic_cast<OFListTestActionCell*>(cell))
            text = "action";
        else if (auto* more = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(2)))
            text = more->text();
        else if (cell->textLabel())
            text = cell->textLabel()->text();
        texts.push_back(text);
    }
    return texts;
}

}  // namespace listtest
