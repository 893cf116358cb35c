/*
 * Lets a new player submit, keep or skip past a name, and then moves the intro flow on. Submitting
 * goes through the form helper: onSubmitForm checks the name and shows the overlay, then
 * onFormSubmitted or onPresentingErrorDialog takes the overlay away. Both an accepted and an
 * unchanged name end in continueFlow, which either finishes through dismiss or pushes the social
 * networks page. mCloseDashboardOnCompletion decides between the two, so it and the invocations
 * have to be set before the player acts.
 */
#include "OFNewAccountController.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFExistingAccountController.h"
#include "OFISerializer.h"
#include "OFImageView.h"
#include "OFContentFrameView.h"
#include "OFIntroNavigationController.h"
#include "OFInvocation.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIStringDrawing.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

// The action names matter beyond the page layout: "popBackToMe" and "dismiss" are looked up by
// name when _alreadyCreatedAccount builds its invocations.
NS_IMPLEMENT_CLASS(OFNewAccountController, OFFormControllerHelper,
    cls.field("contentView", &OFNewAccountController::mContentView);
    cls.field("rivorLogoLargeView", &OFNewAccountController::mRivorLogoLargeView);
    cls.field("appNameLabel", &OFNewAccountController::mAppNameLabel);
    cls.field("nameEntryField", &OFNewAccountController::mNameEntryField);
    cls.field("profileImageView", &OFNewAccountController::mProfileImageView);
    cls.field("acceptNameButton", &OFNewAccountController::mAcceptNameButton);
    cls.field("useDefaultNameButton", &OFNewAccountController::mUseDefaultNameButton);
    cls.field("alreadyHaveAccountButton", &OFNewAccountController::mAlreadyHaveAccountButton);
    cls.method("setCloseDashboardOnCompletion:", &OFNewAccountController::setCloseDashboardOnCompletion);
    cls.method("setAllowNavigatingBack:", &OFNewAccountController::setAllowNavigatingBack);
    cls.method("setHideNavigationBar:", &OFNewAccountController::setHideNavigationBar);
    cls.method("setOnCompletionInvocation:", &OFNewAccountController::setOnCompletionInvocation);
    cls.method("setOnCancelInvocation:", &OFNewAccountController::setOnCancelInvocation);
    cls.method("_useDefaultName", &OFNewAccountController::_useDefaultName);
    cls.method("_alreadyCreatedAccount", &OFNewAccountController::_alreadyCreatedAccount);
    cls.method("popBackToMe", &OFNewAccountController::popBackToMe);
    cls.method("cancelled", &OFNewAccountController::cancelled);
    cls.method("continueFlow", &OFNewAccountController::continueFlow);
    cls.method("dismiss", &OFNewAccountController::dismiss);
    cls.method("hideIntroFlowViews", &OFNewAccountController::hideIntroFlowViews);
    cls.method("hideContentFrame", &OFNewAccountController::hideContentFrame);
)

namespace {
constexpr const char* kNewAccountFullscreenFrameOn = "OFNSNotificationFullscreenFrameOn";

void post(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); }

// Smaller y is higher on the screen: a view at y 100 moved by 42 lands at 58. The shift adds up if
// it is applied again.
void moveUp(UIView* view, float by) {
    CGRect frame = view->frame();
    frame.origin.y -= by;
    view->setFrame(frame);
}
}  // namespace

OFNewAccountController::~OFNewAccountController() = default;

void OFNewAccountController::setOnCompletionInvocation(OFInvocation* invocation) { mOnCompletionInvocation = invocation; }
void OFNewAccountController::setOnCancelInvocation(OFInvocation* invocation) { mOnCancelInvocation = invocation; }

// --- the form ------------------------------------------------------------------------------

void OFNewAccountController::populateViewDataMap(NSMutableDictionary* dataMap) {
    // Asking for the view loads it, which connects the name field; without this the field could
    // still be null and the map would stay empty.
    view();
    // The key is the field's tag written as text and the value is the parameter name, so a field
    // with tag 3 gives "3" mapped to "name".
    if (mNameEntryField) dataMap->setObject(NSString::stringWithString("name"), std::to_string(mNameEntryField->tag()));
}

void OFNewAccountController::addHiddenParameters(OFISerializer* parameterStream) {
    parameterStream->ioNSStringToKey("id", "me");
}

void OFNewAccountController::onSubmitForm(NSObject* sender) {
    // A second tap while a submission is under way is ignored, so one name is sent at a time.
    if (isSubmitting() || !mNameEntryField) return;
    // An empty field falls back to its placeholder, which viewWillAppear set to the last logged in
    // name. Unless that name has changed since, an empty submission therefore counts as unchanged
    // and takes the short way below.
    if (mNameEntryField->text().empty()) mNameEntryField->setText(mNameEntryField->placeholder());
    mDesiredName = mNameEntryField->text();
    // An unchanged name needs no request: the keyboard goes away and the flow continues directly.
    if (mDesiredName == VuzoVedev::lastLoggedInUserName()) {
        mNameEntryField->resignFirstResponder();
        continueFlow();
        return;
    }
    // Both buttons stay off while the name travels, so the player can't resubmit or leave for the
    // login page. onPresentingErrorDialog turns them on again.
    if (mAcceptNameButton) mAcceptNameButton->setEnabled(false);
    if (mAlreadyHaveAccountButton) mAlreadyHaveAccountButton->setEnabled(false);
    showNameLoadingView(kSubmittingNameText);
    OFFormControllerHelper::onSubmitForm(sender);
}

void OFNewAccountController::onFormSubmitted(NSObject*) {
    hideNameLoadingView();
    // Uses the name stored at submission, not the field's text, because the field may have been
    // edited while the request was running.
    VuzoVedev::loggedInUserChangedNameTo(mDesiredName);
    if (mNameEntryField) mNameEntryField->setText(mDesiredName);
    continueFlow();
}

// A failed submission brings the page back to a usable state: the overlay goes and the two buttons
// work again, with the typed name left in the field.
void OFNewAccountController::onPresentingErrorDialog() {
    hideNameLoadingView();
    if (mAcceptNameButton) mAcceptNameButton->setEnabled(true);
    if (mAlreadyHaveAccountButton) mAlreadyHaveAccountButton->setEnabled(true);
}

// --- the screen ----------------------------------------------------------------------------

void OFNewAccountController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    setTitle("New Account");
    UIView* root = view();
    // The button image is made stretchable with caps of 7, so its left and top edges keep their
    // shape when the button is larger than the image.
    if (auto* button = dynamic_cast<UIButton*>(root->viewWithTag(1)))
        if (UIImage* image = button->backgroundImageForState(UIControlStateNormal))
            button->setBackgroundImage(image->stretchableImageWithLeftCapWidth(7, 7), UIControlStateNormal);
    if (mAppNameLabel) mAppNameLabel->setText(NSFormat("Now Playing %@", VuzoVedev::applicationDisplayName()));
    if (auto* picture = dynamic_cast<OFImageView*>(mProfileImageView.get())) picture->useLocalPlayerProfilePictureDefault();
    if (mHideNavigationBar) navigationItem()->setHidesBackButton(true);
    // Clears an overlay that may be left from an earlier visit to this page.
    hideNameLoadingView();
    const std::string name = VuzoVedev::lastLoggedInUserName();
    if (mUseDefaultNameButton)
        for (unsigned state : {UIControlStateNormal, UIControlStateHighlighted})
            mUseDefaultNameButton->setTitle(NSFormat("Use %@", name), state);
    // The name serves as both text and placeholder, so a player who clears the field still sees
    // what an empty submission will use.
    if (mNameEntryField) {
        mNameEntryField->setText(name);
        mNameEntryField->setPlaceholder(name);
    }
    navigationItem()->setHidesBackButton(!mAllowNavigatingBack);
    // Once hideIntroFlowViews has run, every later appearance must keep the full-screen frame;
    // otherwise the page asks for the smaller frame with its bottom padding.
    post(mAreIntroFlowViewsHidden ? kNewAccountFullscreenFrameOn : OFNSNotificationFullscreenFrameOff);
    // Coming back to the page allows dismiss to run again.
    mHasBeenDismissed = false;
}

void OFNewAccountController::viewDidAppear(bool animated) {
    OFFormControllerHelper::viewDidAppear(animated);
    // Only a page that hides the bar touches it, and viewDidDisappear makes the opposite call
    // under the same condition.
    if (mHideNavigationBar) OFExistingAccountController::customAnimateNavigationController(navigationController(), false);
}

void OFNewAccountController::viewWillDisappear(bool animated) {
    OFFormControllerHelper::viewWillDisappear(animated);
    // Leaves the frame full screen by default; a following page that wants the smaller frame asks
    // for it as it appears.
    post(kNewAccountFullscreenFrameOn);
}

void OFNewAccountController::viewDidDisappear(bool animated) {
    OFFormControllerHelper::viewDidDisappear(animated);
    if (mHideNavigationBar) OFExistingAccountController::customAnimateNavigationController(navigationController(), true);
}

// Starting to edit turns the accept button into a submit button and reveals the one that keeps the
// given name, since the two choices now differ.
void OFNewAccountController::textFieldDidBeginEditing(UITextField* field) {
    OFFormControllerHelper::textFieldDidBeginEditing(field);
    if (mAcceptNameButton)
        for (unsigned state : {UIControlStateNormal, UIControlStateHighlighted}) mAcceptNameButton->setTitle("Submit", state);
    if (mUseDefaultNameButton) mUseDefaultNameButton->setHidden(false);
}

// --- the flow ------------------------------------------------------------------------------

void OFNewAccountController::_useDefaultName() { continueFlow(); }

// Opens the login page and wires its two outcomes back here: cancelling pops to this page, and
// completing runs dismiss, which ends the flow without passing the social networks page. Each
// setter is called only if the loaded page answers to it, because the page is known here just as a
// plain view controller.
void OFNewAccountController::_alreadyCreatedAccount() {
    UIViewController* login = OFControllerLoaderObjC::loader()->load("VuzoVedevAccountLogin");
    UINavigationController* nav = navigationController();
    if (!login || !nav) return;
    for (auto [selector, action] : {std::pair{"setOnCancelInvocation:", "popBackToMe"},
                                    std::pair{"setOnCompletionInvocation:", "dismiss"}})
        if (login->respondsToSelector(sel(selector)))
            login->performSelector(sel(selector),
                                   NSArg(static_cast<NSObject*>(OFInvocation::invocationForTarget(this, sel(action)))));
    nav->pushViewController(login, true);
}

void OFNewAccountController::popBackToMe() {
    if (UINavigationController* nav = navigationController()) nav->popToViewController(this, true);
}

void OFNewAccountController::cancelled() {
    if (mOnCancelInvocation) mOnCancelInvocation->invoke();
}

// Without mCloseDashboardOnCompletion the flow ends at once through dismiss. With it, the social
// networks page comes next, but only after bootstrap has completed; before that, or if the page or
// the navigation controller is absent, the call does nothing.
void OFNewAccountController::continueFlow() {
    if (!mCloseDashboardOnCompletion) {
        dismiss();
        return;
    }
    if (!VuzoVedev::hasBootstrapCompleted()) return;
    UIViewController* links = OFControllerLoaderObjC::loader()->load("LinkSocialNetworks");
    UINavigationController* nav = navigationController();
    if (!links || !nav) return;
    // The completion invocation is handed on, and that page invokes it when the player continues.
    // dismiss is not run on this path.
    if (links->respondsToSelector(sel("setOnCompletionInvocation:")))
        links->performSelector(sel("setOnCompletionInvocation:"),
                               NSArg(static_cast<NSObject*>(mOnCompletionInvocation.get())));
    nav->pushViewController(links, true);
}

// Ends the flow once per appearance. The flag is set before anything else, so a call that comes
// back in during the dismissal or the invocation returns at once.
void OFNewAccountController::dismiss() {
    if (mHasBeenDismissed) return;
    mHasBeenDismissed = true;
    // The dismissal may release this controller, and the completion invocation is still read after
    // it.
    Ref<OFNewAccountController> keep(this);
    VuzoVedev::allowErrorScreens(true);
    if (mCloseDashboardOnCompletion) VuzoVedev::dismissRootControllerOrItsModal();
    if (mOnCompletionInvocation) mOnCompletionInvocation->invoke();
}

void OFNewAccountController::hideIntroFlowViews() {
    UIView* root = view();
    if (UIView* decoration = root->viewWithTag(101)) decoration->setHidden(true);
    // The content moves up into the room left by the hidden decoration, by 42 inside an active
    // intro container and by 32 elsewhere.
    const float up = OFIntroNavigationController::activeIntroNavigationController() ? 42 : 32;
    if (mContentView)
        for (UIView* sub : mContentView->subviews()) moveUp(sub, up);
    if (UIView* bottom = root->viewWithTag(102); bottom && bottom->superview()) {
        CGRect frame = bottom->frame();
        // Sets the view against the bottom edge of its parent: a height of 60 in a parent of 480
        // gives y 420.
        frame.origin.y = bottom->superview()->frame().size.height - frame.size.height;
        bottom->setFrame(frame);
    }
    for (int tag : {103, 104})
        if (UIView* v = root->viewWithTag(tag)) v->setHidden(true);
    // Remembered so that viewWillAppear keeps asking for the full-screen frame.
    mAreIntroFlowViewsHidden = true;
    post(kNewAccountFullscreenFrameOn);
    // Has to come last: it replaces the root view, and the tagged views above are looked up in the
    // old root.
    if (mContentView) setView(mContentView);
}

// A lighter variant of hideIntroFlowViews: the root view stays, and everything in the content view
// except the large logo moves up by 5.
void OFNewAccountController::hideContentFrame() {
    UIView* root = view();
    if (UIView* decoration = root->viewWithTag(101)) decoration->setHidden(true);
    if (mContentView)
        for (UIView* sub : mContentView->subviews())
            if (sub != mRivorLogoLargeView.get()) moveUp(sub, 5);
}

// --- the name overlay ----------------------------------------------------------------------

void OFNewAccountController::showNameLoadingView(const std::string& message) {
    // Removing an earlier overlay first keeps at most one on the page.
    hideNameLoadingView();
    if (!mNameEntryField || !mNameEntryField->superview()) return;
    const CGRect field = mNameEntryField->frame();
    // The overlay takes the field's frame and is later added to the field's parent, so both share
    // one coordinate system and the overlay covers the field exactly.
    auto* overlay = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(field); });
    overlay->setBackgroundColor(UIColor::colorWithWhite(0, 0.5f));
    overlay->setOpaque(false);
    auto* indicator = NSMakeAutoreleased<UIActivityIndicatorView>([](UIActivityIndicatorView* v) {
        return v->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleWhite);
    });
    indicator->startAnimating();
    auto* label = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(0, 0, 0, 0)); });
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::whiteColor());
    label->setText(message);
    const CGSize text = sizeWithFont(message, label->font());
    const CGSize spinner = indicator->frame().size;
    // Centres spinner, gap and text as one group. With a field 200 wide, text of 120 and a spinner
    // of 20, x is (200 - 144) / 2 = 28, and the label starts at 28 + 20 + 4 = 52.
    const float x = (field.size.width - (text.width + spinner.width + kIndicatorGap)) / 2;
    indicator->setFrame(CGRectMake(x, (field.size.height - spinner.height) / 2, spinner.width, spinner.height));
    // The label gets the field's full height, so its single line is centred vertically beside the
    // spinner.
    label->setFrame(CGRectMake(x + spinner.width + kIndicatorGap, 0, field.size.width, field.size.height));
    overlay->addSubview(indicator);
    overlay->addSubview(label);
    mNameEntryField->superview()->addSubview(overlay);
    mLoadingView = overlay;
}

// May be called with no overlay present; it then just leaves the pointer null.
void OFNewAccountController::hideNameLoadingView() {
    if (mLoadingView) mLoadingView->removeFromSuperview();
    mLoadingView = nullptr;
}
