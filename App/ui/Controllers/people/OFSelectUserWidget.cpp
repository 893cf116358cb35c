/*
 * Hosts an OFSelectUserController's table in a view that a layout places. The controller is made
 * in awakeFromNib, and until then the calls that fill, reload or edit the list do nothing. Taps
 * come back from the controller through clickedUser and go on to the delegate, if one is set.
 */
#include "OFSelectUserWidget.h"

#include "OFSelectUserController.h"
#include "OFSelectUserWidgetDelegate.h"
#include "UIKit/UIColor.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UITableView.h"

NS_IMPLEMENT_CLASS(OFSelectUserWidget, UIView,
    cls.method("setHideHeader:", &OFSelectUserWidget::setHideHeader);
    cls.method("setDisallowEdit:", &OFSelectUserWidget::setDisallowEdit);
    cls.method("setUserResources:", &OFSelectUserWidget::setUserResources);
)

OFSelectUserWidget::~OFSelectUserWidget() {
    if (mWidgetController) {
        // The controller's owner pointer is not counted, so it is cleared in case something else
        // still holds the controller after the widget is gone.
        mWidgetController->setOwner(nullptr);
        mWidgetController->view()->removeFromSuperview();
    }
    mDelegate = nullptr;
}

bool OFSelectUserWidget::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    // Any other kind of coder leaves both flags at false: header shown, editing allowed.
    if (auto* c = NSCast<UINibCoder>(coder)) {
        mHideHeader = c->flag("hideHeader", false);
        mDisallowEdit = c->flag("disallowEdit", false);
    }
    return true;
}

void OFSelectUserWidget::awakeFromNib() {
    UIView::awakeFromNib();
    // A second call would otherwise build another controller and lay a second table over the
    // first.
    if (mWidgetController) return;
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    mWidgetController = NSMakeAutoreleased<OFSelectUserController>(
        [](OFSelectUserController* c) { return c->initWithStyle(UITableViewStylePlain); });
    // The owner is set before view() is called, so the list can already read the widget's flags if
    // building its view needs them.
    mWidgetController->setOwner(this);
    UIView* table = mWidgetController->view();
    table->setFrame(CGRectMake(0, 0, bounds().size.width, bounds().size.height));
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(table);
}

void OFSelectUserWidget::setUserResources(NSArray* users) {
    if (mWidgetController) mWidgetController->replaceUsers(users);
}

void OFSelectUserWidget::reloadUserList() {
    if (mWidgetController) mWidgetController->reloadDataFromServer();
}

void OFSelectUserWidget::setEditing(bool editing) {
    if (mWidgetController) mWidgetController->tableView()->setEditing(editing, true);
}

void OFSelectUserWidget::clickedUser(OFUser* user) {
    if (mDelegate) mDelegate->selectUserWidgetDidSelectUser(this, user);
}
