/*
 * Fills a table with the users found for this device and turns a choice into a login. A tapped row
 * drops the local credentials and starts a bootstrap that ends in onBootstrapDone or
 * onBootstrapFailed; the footer button pushes the e-mail login instead, whose completion also
 * arrives at onBootstrapDone. These callbacks are looked up by selector, so a renamed method needs
 * its entry in the class block changed with it.
 */
#include "OFUseNewOrOldAccountController.h"

#include "OFAccountSetupBaseController.h"
#include "OFControllerLoaderObjC.h"
#include "OFProvider.h"
#include "OFShowMessageAndReturnController.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "OFVuzoVedevAccountLoginController.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

// The field names are what a loaded view binds to: mFooterButton gets its value this way when
// showFooter loads the footer with this screen as owner.
NS_IMPLEMENT_CLASS(OFUseNewOrOldAccountController, OFTableSequenceControllerHelper,
    cls.field("headerView", &OFUseNewOrOldAccountController::mHeaderView);
    cls.field("footerView", &OFUseNewOrOldAccountController::mFooterView);
    cls.field("footerButton", &OFUseNewOrOldAccountController::mFooterButton);
    cls.method("clickedUseOld", &OFUseNewOrOldAccountController::clickedUseOld);
    cls.method("onBootstrapDone:", &OFUseNewOrOldAccountController::onBootstrapDone);
    cls.method("onBootstrapFailed:", &OFUseNewOrOldAccountController::onBootstrapFailed);
    cls.method("onLoginCancelled", &OFUseNewOrOldAccountController::onLoginCancelled);
)

OFUseNewOrOldAccountController::~OFUseNewOrOldAccountController() = default;

void OFUseNewOrOldAccountController::viewDidLoad() {
    OFTableSequenceControllerHelper::viewDidLoad();
    setTitle("Choose Account");
}

// Once mFooterView is set, later appearances skip the build, so coming back from the login screen
// does not add a second footer.
void OFUseNewOrOldAccountController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // The table is there once the base has appeared.
    if (!mFooterView) showFooter();
}

float OFUseNewOrOldAccountController::contentWidth() {
    UIView* own = view();
    return own ? own->frame().size.width : 0;
}

// Works on the table's own header view and ignores the controller passed in. Only the width is
// changed; the height stays as loaded.
void OFUseNewOrOldAccountController::onTableHeaderCreated(UIViewController*) {
    // The header view was loaded with this screen as its owner.
    UIView* header = tableView() ? tableView()->tableHeaderView() : nullptr;
    if (!header) return;
    CGRect frame = header->frame();
    frame.size.width = contentWidth();
    header->setFrame(frame);
}

void OFUseNewOrOldAccountController::showFooter() {
    UIView* footer = OFControllerLoaderObjC::loader()->loadView("UseNewOrOldAccountFooter", this);
    if (!footer || !tableView()) return;
    mFooterView = footer;
    CGRect frame = footer->frame();
    frame.size.width = contentWidth();
    footer->setFrame(frame);
    // The caps of 7 keep the image's left and top edges unstretched, so its corners hold their
    // shape at the button's size.
    if (mFooterButton)
        if (UIImage* background = mFooterButton->backgroundImageForState(UIControlStateNormal))
            mFooterButton->setBackgroundImage(background->stretchableImageWithLeftCapWidth(7, 7),
                                              UIControlStateNormal);
    UIView* own = view();
    // Here the table is the whole screen, so there is no parent view to pin the footer in: it
    // becomes the table's footer and scrolls with the rows.
    if (own == tableView()) {
        tableView()->setTableFooterView(footer);
        return;
    }
    // Wrapped (the phone): the list gives up the footer's height at the bottom.
    const CGRect bounds = own->bounds();
    CGRect list = tableView()->frame();
    // With bounds 480 high and a footer of 100, the list becomes 380 high and the footer starts at
    // y 380.
    list.size.height = bounds.size.height - frame.size.height;
    tableView()->setFrame(list);
    frame.origin = CGPointMake(0, bounds.size.height - frame.size.height);
    frame.size.width = bounds.size.width;
    footer->setFrame(frame);
    // The flexible top margin keeps the footer at the bottom edge when the screen's height
    // changes, and the flexible width keeps it spanning the screen.
    footer->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    own->addSubview(footer);
}

UIView* OFUseNewOrOldAccountController::getBackgroundView() {
    if (VuzoVedev::isLargeScreen() || !tableView()) return nullptr;
    const CGRect frame = tableView()->frame();
    return NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(frame); });
}

void OFUseNewOrOldAccountController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUser::staticClass()] = "User";
}

NSObject* OFUseNewOrOldAccountController::getService() { return OFUserService::sharedInstance(); }

void OFUseNewOrOldAccountController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    OFUserService::findUsersForLocalDevice(success, failure);
}

// The page number is not used: the request is the same as the unpaged one.
void OFUseNewOrOldAccountController::doIndexActionWithPage(unsigned, OFInvocation* success, OFInvocation* failure) {
    OFUserService::findUsersForLocalDevice(success, failure);
}

void OFUseNewOrOldAccountController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* user = dynamic_cast<OFUser*>(resource);
    if (!user) return;
    showLoadingScreen();
    // The old credentials go before the bootstrap starts, so the earlier account's are not in
    // place while another user logs in. After a failure they are gone as well, which is why
    // onBootstrapFailed speaks of nobody being logged in.
    if (OFProvider* provider = VuzoVedev::provider()) provider->destroyLocalCredentials();
    VuzoVedev::doBootstrapAsUserId(user->resourceId(), OFInvocation::invocationForTarget(this, sel("onBootstrapDone:")),
                                   OFInvocation::invocationForTarget(this, sel("onBootstrapFailed:")));
}

void OFUseNewOrOldAccountController::onBootstrapDone(NSObject*) {
    // Holds this screen until the method ends, since the calls below could drop the last other
    // reference to it.
    Ref<OFUseNewOrOldAccountController> keep(this);
    hideLoadingScreen();
    VuzoVedev::reloadInactiveTabBars();
    UINavigationController* nav = navigationController();
    auto* next = dynamic_cast<OFShowMessageAndReturnController*>(
        OFAccountSetupBaseController::getStandardLoggedInController());
    if (!nav || !next) return;
    // The message screen returns to the bottom of the stack, past this chooser and the login
    // screen.
    next->setControllerToPopTo(nav->viewControllers().front());
    nav->pushViewController(next, true);
}

void OFUseNewOrOldAccountController::onBootstrapFailed(NSObject*) {
    // Nobody is logged in: saying so beats a screen that names the old account.
    hideLoadingScreen();
    VuzoVedev::reloadInactiveTabBars();
    UIAlertView::alertWithTitle("Error", OFAccountSetupBaseController::kBootstrapFailedMessage, nullptr, "Ok", {})
        ->show();
}

// Cancelling the e-mail login leaves the whole choice, not just the login: the stack goes back to
// its root.
void OFUseNewOrOldAccountController::onLoginCancelled() {
    VuzoVedev::reloadInactiveTabBars();
    if (UINavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void OFUseNewOrOldAccountController::clickedUseOld() {
    auto* login = dynamic_cast<OFVuzoVedevAccountLoginController*>(
        OFControllerLoaderObjC::loader()->load("VuzoVedevAccountLogin"));
    UINavigationController* nav = navigationController();
    if (!login || !nav) return;
    login->setHideIntroFlowSpacer(true);
    login->setOnCancelInvocation(OFInvocation::invocationForTarget(this, sel("onLoginCancelled")));
    // An e-mail login ends like a tapped row, with the same message screen and the same way back.
    login->setOnCompletionInvocation(OFInvocation::invocationForTarget(this, sel("onBootstrapDone:")));
    nav->pushViewController(login, true);
}
