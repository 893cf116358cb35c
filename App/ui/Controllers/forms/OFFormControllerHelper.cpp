/*
 * Runs an input form from loading to the server's answer: it finds the fields, keeps the active
 * one above the keyboard, sends the values and reports the result. Sending starts in onSubmitForm
 * and takes one of two routes chosen by usesXP(): a query written from the mapped views and sent
 * through the provider, or a resource request the subclass supplies. Success ends in the
 * subclass's onFormSubmitted, failure in an alert that may offer another try. mIsSubmitting spans
 * the whole trip and must be cleared on each way out, or the form could not be sent again.
 */
#include "OFFormControllerHelper.h"

#include <cstdlib>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFActionRequest.h"
#include "OFInvocation.h"
#include "Network/NSHTTPURLResponse.h"
#include "OFNotificationData.h"
#include "OFOAuthURLResponse.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "Foundation/NSLog.h"
#include "OFQueryStringWriter.h"
#include "OFResourceRequest.h"
#include "OFServerException.h"
#include "OFViewDataGetter.h"
#include "OFXmlElement.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIWindow.h"
#include "UIView+VuzoVedev.h"
#include "UIWindow+VuzoVedev.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFFormRetryAlertDelegate, NSObject)

NS_IMPLEMENT_CLASS(OFFormControllerHelper, OFViewController,
    cls.method("onSubmitForm:", &OFFormControllerHelper::onSubmitForm);
    cls.method("onTriggerAction:", &OFFormControllerHelper::onTriggerAction);
    cls.method("onTriggerBarAction:", &OFFormControllerHelper::onTriggerBarAction);
    cls.method("_requestRespondedBehavior:", &OFFormControllerHelper::_requestRespondedBehavior);
    cls.method("_requestRespondedBehaviorXP:", &OFFormControllerHelper::_requestRespondedBehaviorXP);
    cls.method("_requestErroredBehavior:", &OFFormControllerHelper::_requestErroredBehavior);
    cls.method("_KeyboardDidShow:", &OFFormControllerHelper::_KeyboardDidShow);
    cls.method("_KeyboardDidHide:", &OFFormControllerHelper::_KeyboardDidHide);
)

namespace {
// Walks the whole tree, since the caller does not know which field has the keyboard; a null view
// is allowed, so a view that was never loaded does no harm.
void resignFirstRespondersInForm(UIView* view) {
    if (!view) return;
    if (view->isFirstResponder()) view->resignFirstResponder();
    for (UIView* sub : view->subviews()) resignFirstRespondersInForm(sub);
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
void replaceAllInFormText(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A missing attribute and one that is not a string both read as empty text; the element itself
// must not be null.
std::string attribute(OFXmlElement* element, const char* name) {
    NSDictionary* attributes = element->attributes();
    NSObject* value = attributes ? attributes->objectForKey(name) : nullptr;
    auto* text = NSCast<NSString>(value);
    return text ? text->string() : std::string();
}
}  // namespace

OFFormControllerHelper::~OFFormControllerHelper() {
    // An alert may still be on screen when the form goes; its delegate must then no longer reach
    // for the form.
    if (mRetryAlertDelegate) mRetryAlertDelegate->forgetForm();
    if (mObservingKeyboard) NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (mPendingXPRequest) mPendingXPRequest->onRespondTarget(nullptr, nullptr);
    mTagActions = nullptr;
    mViewDataMap = nullptr;
    mScrollContainerView = nullptr;
}

// --- required overridables ----------------------------------------------------------------

void OFFormControllerHelper::forgotToOverride(const char* selector) const {
    NSAssert(false, "Controller '%s' forgot to override '%s'", className().c_str(), selector);
    // Ends the program even where the assertion returns, so that nobody goes on with the
    // placeholder results below.
    std::abort();
}

// A subclass has to override this only when usesXP() is true; the next two are needed only when it
// is false. The route not taken gets an empty result instead of an abort.
OFResourceRequest* OFFormControllerHelper::getResourceRequest() {
    if (usesXP()) forgotToOverride("getResourceRequest");
    return nullptr;
}

std::string OFFormControllerHelper::getFormSubmissionUrl() {
    if (!usesXP()) forgotToOverride("getFormSubmissionUrl");
    return "";
}

std::string OFFormControllerHelper::singularResourceName() {
    if (!usesXP()) forgotToOverride("singularResourceName");
    return "";
}

// Needed on both routes, so there is no condition here.
void OFFormControllerHelper::onFormSubmitted(NSObject*) { forgotToOverride("onFormSubmitted:"); }

// --- the screen --------------------------------------------------------------------------

void OFFormControllerHelper::viewDidLoad() {
    // The plain screens' content-size rule is not wanted: the form's own follows.
    UIViewController::viewDidLoad();
    // Must exist before registerActionsNow(), because registerActionInvocation drops whatever
    // comes while there is no table.
    mTagActions = NSMutableDictionary::dictionary();
    registerActionsNow();
    mViewDataMap = NSMutableDictionary::dictionary();
    populateViewDataMap(mViewDataMap);
    UIView* root = view();
    // Makes the form the delegate of its fields, which is what brings the editing and return-key
    // callbacks below.
    OFSetDelegateForAllTextFields(root, this);
    OFSetReturnKeyForAllTextFields(root, UIReturnKeySend);
    // A form without a scroll view is allowed: the pointer stays null and the keyboard methods
    // leave the layout alone.
    mScrollContainerView = static_cast<UIScrollView*>(OFFindViewByClass(root, UIScrollView::staticClass()));
    if (mScrollContainerView) mScrollContainerView->setContentSize(OFSizeThatFitsTight(mScrollContainerView));
}

void OFFormControllerHelper::viewDidAppear(bool animated) {
    // The flag keeps a repeated appearance from registering twice; the destructor also uses it
    // when the form goes without disappearing first.
    if (!mObservingKeyboard) {
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        center->addObserver(this, sel("_KeyboardDidShow:"), UIKeyboardDidShowNotification, nullptr);
        center->addObserver(this, sel("_KeyboardDidHide:"), UIKeyboardDidHideNotification, nullptr);
        mObservingKeyboard = true;
    }
    OFViewController::viewDidAppear(animated);
}

void OFFormControllerHelper::viewWillDisappear(bool animated) {
    // Uses viewIfLoaded(), so that leaving does not load a view just to close its keyboard.
    resignFirstRespondersInForm(viewIfLoaded());
    OFViewController::viewWillDisappear(animated);
}

void OFFormControllerHelper::viewDidDisappear(bool animated) {
    OFViewController::viewDidDisappear(animated);
    // Observing lasts until here, after the fields have given up the keyboard in
    // viewWillDisappear, so that a hide notice in between can still restore the scroll view's
    // height.
    if (mObservingKeyboard) {
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        center->removeObserver(this, UIKeyboardDidShowNotification, nullptr);
        center->removeObserver(this, UIKeyboardDidHideNotification, nullptr);
        mObservingKeyboard = false;
    }
    hideLoadingScreen();
}

bool OFFormControllerHelper::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == VuzoVedev::getDashboardOrientation();
}

void OFFormControllerHelper::registerActionInvocation(OFInvocation* action, int tag) {
    // The tag is stored as decimal text, 12 as "12", and a second action for the same tag replaces
    // the first.
    if (mTagActions && action) mTagActions->setObject(action, std::to_string(tag));
}

void OFFormControllerHelper::onTriggerAction(NSObject* sender) {
    auto* view = NSCast<UIView>(sender);
    // A bar button item is not a view, so its tag is read separately below. Any other sender
    // counts as tag 0, as does a view whose tag was never set, so an action registered under 0
    // would answer for all of them.
    int tag = view ? view->tag() : 0;
    if (!view)
        if (auto* item = NSCast<UIBarButtonItem>(sender)) tag = item->tag();
    auto* action = mTagActions ? NSCast<OFInvocation>(mTagActions->objectForKey(std::to_string(tag))) : nullptr;
    if (action) action->invoke();
}

// --- editing -----------------------------------------------------------------------------

void OFFormControllerHelper::textFieldDidBeginEditing(UITextField* field) {
    mActiveTextField = field;
    _scrollToActiveTextField();
}

void OFFormControllerHelper::textViewDidBeginEditing(UITextView* textView) {
    mActiveTextField = textView;
    _scrollToActiveTextField();
}

void OFFormControllerHelper::textFieldDidEndEditing(UITextField* field) {
    // Compared first, so that a field reporting its end after the next one has begun does not
    // clear the new one.
    if (mActiveTextField == field) mActiveTextField = nullptr;
}

void OFFormControllerHelper::textViewDidEndEditing(UITextView* textView) {
    if (mActiveTextField == textView) mActiveTextField = nullptr;
}

bool OFFormControllerHelper::textFieldShouldReturn(UITextField* field) {
    // The return key follows the tags: from the field with tag 1 it goes to the view with tag 2.
    // When no view has the next tag, the form is sent; when that view is not a text input, only
    // the keyboard closes.
    UIView* next = OFFindViewByTag(view(), field->tag() + 1);
    if (!next) {
        onSubmitForm(field);
    } else if (NSCast<UITextField>(next) || NSCast<UITextView>(next)) {
        next->becomeFirstResponder();
    } else {
        field->resignFirstResponder();
    }
    return true;
}

void OFFormControllerHelper::_KeyboardDidShow(NSObject* object) {
    // A second notice without a hide in between must be ignored: it would save the already
    // shortened height as the full one.
    if (mIsKeyboardShown) return;
    mIsKeyboardShown = true;
    if (VuzoVedev::isLargeScreen() || !mScrollContainerView) return;
    // Climbs to the topmost view below the window, whose bounds are measured in the turned
    // coordinates of the screen's content.
    UIView* top = mScrollContainerView;
    while (top && top->superview() && !NSCast<UIWindow>(top->superview())) top = top->superview();
    // A form that is in no window has nothing to measure against.
    if (!top || !top->superview()) return;
    auto* notification = NSCast<NSNotification>(object);
    const CGSize keyboard = OFGetKeyboardSize(notification ? notification->userInfo() : nullptr);
    CGRect frame = mScrollContainerView->frame();
    mViewHeightWithoutKeyboard = frame.size.height;
    // The content offset is the visible upper left corner in the scroll view's own coordinates, so
    // the converted point does not depend on how far the form is scrolled.
    const CGPoint y0 = mScrollContainerView->convertPointToView(mScrollContainerView->contentOffset(), top);
    // What remains between the scroll view's top and the keyboard: with 320 points in all, a
    // keyboard of 162 and a top at 44, the height becomes 114.
    frame.size.height = top->bounds().size.height - keyboard.height - y0.y;
    UIView::beginAnimations("formKeyboard", nullptr);
    UIView::setAnimationDuration(kKeyboardResizeDuration);
    mScrollContainerView->setFrame(frame);
    // After the new frame, because the scrolling depends on the shortened bounds.
    _scrollToActiveTextField();
    UIView::commitAnimations();
}

void OFFormControllerHelper::_KeyboardDidHide(NSObject*) {
    // Puts back the height saved when the keyboard came; the conditions match those under which it
    // was changed.
    if (mIsKeyboardShown && !VuzoVedev::isLargeScreen() && mScrollContainerView) {
        CGRect frame = mScrollContainerView->frame();
        frame.size.height = mViewHeightWithoutKeyboard;
        UIView::beginAnimations("formKeyboard", nullptr);
        UIView::setAnimationDuration(kKeyboardResizeDuration);
        mScrollContainerView->setFrame(frame);
        UIView::commitAnimations();
    }
    mIsKeyboardShown = false;
}

namespace {
// The control in the form that sends it (its touch-up action is onSubmitForm:
// to the form), shown; nullptr when the form has none.
UIControl* formSubmitControl(UIView* root, const NSObject* form) {
    // A hidden view rules out everything inside it too, so a button in a hidden panel is not
    // found.
    if (!root || root->isHidden()) return nullptr;
    if (auto* control = NSCast<UIControl>(root)) {
        // The button is recognised by its registered action and not by its tag or title; the first
        // match in subview order wins.
        for (SEL action : control->actionsForTarget(form, UIControlEventTouchUpInside))
            if (action == sel("onSubmitForm:")) return control;
    }
    for (UIView* child : root->subviews())
        if (UIControl* found = formSubmitControl(child, form)) return found;
    return nullptr;
}
}  // namespace

void OFFormControllerHelper::_scrollToActiveTextField() {
    if (!mActiveTextField || !mScrollContainerView) return;
    CGRect frame = mActiveTextField->frame();
    UIView* parent = mActiveTextField->superview();
    // A field's frame is in its parent's coordinates, so the parent's origin is added when the
    // field sits in a group: 10 within a group at 200 gives 210. This holds for a group placed
    // directly in the scroll view.
    if (parent && parent != mScrollContainerView.get()) {
        frame.origin.x += parent->frame().origin.x;
        frame.origin.y += parent->frame().origin.y;
    }
    // The form's own action (the button that sends it) stays in sight with
    // the field when both fit above the keyboard, so that the player can
    // send without closing the keyboard first.
    if (UIControl* submit = formSubmitControl(mScrollContainerView, this)) {
        const CGRect action = submit->convertRectToView(submit->bounds(), mScrollContainerView);
        // For a field from 100 to 130 and a button from 180 to 220 the union is 120 high: with 150
        // visible both are shown, with 114 only the field is.
        const CGRect both = CGRectUnion(frame, action);
        const UIEdgeInsets inset = mScrollContainerView->contentInset();
        if (both.size.height <= mScrollContainerView->bounds().size.height - inset.top - inset.bottom) frame = both;
    }
    mScrollContainerView->scrollRectToVisible(frame, true);
}

// --- submitting --------------------------------------------------------------------------

void OFFormControllerHelper::onSubmitForm(NSObject*) {
    // Drops a second tap, or a return key pressed while the first request is still on its way.
    if (mIsSubmitting) return;
    if (shouldShowLoadingScreenWhileSubmitting()) showLoadingScreen();
    if (shouldDismissKeyboardWhenSubmitting()) resignFirstRespondersInForm(viewIfLoaded());
    // Set before submitForm(), because a request that cannot be sent fails inside that call and
    // clears the flag; setting it afterwards would lock the form for good.
    mIsSubmitting = true;
    // Remembered for replyStillWanted(), since by the time of the reply the form may have left its
    // navigation stack.
    mSubmittedFromStack = navigationController() != nullptr;
    submitForm();
}

void OFFormControllerHelper::submitForm() {
    if (usesXP()) _submitFormXPServer();
    else _submitFormOFServer();
    // Runs as soon as the request has been handed over or has failed at once, so it says nothing
    // about the server's answer.
    onAfterFormSubmitted();
}

void OFFormControllerHelper::_submitFormOFServer() {
    OFQueryStringWriter* writer = OFQueryStringWriter::writer();
    // The fields are written inside a scope named after the resource; the hidden parameters come
    // after popScope() and so stand outside it.
    writer->pushScope(singularResourceName(), false);
    OFViewDataGetter::getterWithView(view(), mViewDataMap)->serializeToOFISerializer(writer);
    writer->popScope();
    addHiddenParameters(writer);
    // The fields are already written here, so values changed in this hook are not sent. On the
    // other route the hook runs before the request is built and can still affect it.
    onBeforeFormSubmitted();
    OFProvider* provider = VuzoVedev::provider();
    if (!provider) {
        // Without a client there is nobody to send it: as a failed request.
        _requestErroredBehavior(nullptr);
        return;
    }
    // Every failure ends in this form's own alert (the server's reasons): the
    // request layer adds no error text beside it, only its maintenance,
    // upgrade and not-authorised handling.
    provider->performAction(getFormSubmissionUrl(), writer->getQueryParametersAsOFURLRequestParameters(),
                            getHTTPMethod(), OFInvocation::invocationForTarget(this, sel("_requestRespondedBehavior:")),
                            OFInvocation::invocationForTarget(this, sel("_requestErroredBehavior:")),
                            OFActionRequestBackground, OFNotificationData::foreGroundDataWithText(getLoadingScreenText()),
                            shouldUseOAuth(), /*callerTellsFailure=*/true);
}

void OFFormControllerHelper::_submitFormXPServer() {
    onBeforeFormSubmitted();
    OFResourceRequest* request = getResourceRequest();
    // No request means no reply would ever come, so the error path is taken at once to remove the
    // loading screen and unlock the form.
    if (!request) {
        _requestErroredWithMessage("Server sent unknown error message");
        return;
    }
    request->onRespondTarget(this, sel("_requestRespondedBehaviorXP:"));
    // The request does not retain its target: a form that goes first unhooks it.
    mPendingXPRequest = request;
    // Comes last, so that the target and mPendingXPRequest are in place however soon the reply
    // arrives.
    request->execute();
}

// A form sent from a navigation stack and taken off it since has nobody left to tell. One that was
// never on a stack always wants its reply.
bool OFFormControllerHelper::replyStillWanted() const { return !mSubmittedFromStack || navigationController(); }

void OFFormControllerHelper::_requestRespondedBehavior(NSObject*) {
    // Cleared before the check, so that even a dropped reply leaves the form ready to be sent
    // again.
    mIsSubmitting = false;
    if (!replyStillWanted()) return;
    hideLoadingScreen();
    // This route passes no result on; a subclass that uses it must cope with null.
    onFormSubmitted(nullptr);
}

void OFFormControllerHelper::_requestRespondedBehaviorXP(NSObject* object) {
    // onFormSubmitted may close the form and release it while this method is still running.
    Ref<OFFormControllerHelper> keep(this);
    // The request has answered, so the destructor must not unhook it any more.
    mPendingXPRequest = nullptr;
    mIsSubmitting = false;
    if (!replyStillWanted()) return;
    hideLoadingScreen();
    auto* request = NSCast<OFResourceRequest>(object);
    const int status = request ? request->httpResponseCode() : 0;
    // Only the 2xx range counts as success. An object that is not a resource request has status 0
    // and ends in the general error message.
    if (status >= 200 && status <= 299) {
        onFormSubmitted(request->resources());
        return;
    }
    _requestErroredWithMessage(errorMessageForXPRequest(request));
}

std::string OFFormControllerHelper::errorMessageForXPRequest(OFResourceRequest* request) {
    // On failure the resources hold the server's exception, if it sent one; anything else gives
    // the fixed text.
    auto* exception = request ? NSCast<OFServerException>(request->resources()) : nullptr;
    return exception ? exception->message() : "Server sent unknown error message";
}

// Turns each child of the reply's root into one line: field "name" with reason "is too short"
// becomes "- name: is too short", while field "base" concerns the whole form and shows the reason
// alone. An empty or unreadable body leaves no lines, and the error decides the text.
std::string OFFormControllerHelper::errorMessageForReply(NSData* body, NSError* error) {
    std::string message;
    OFXmlElement* root = body && body->length() > 0 ? OFXmlElement::elementWithData(body) : nullptr;
    if (NSMutableArray* children = root ? root->children() : nullptr) {
        for (NSObject* child : *children) {
            auto* element = NSCast<OFXmlElement>(child);
            if (!element) continue;
            const std::string field = attribute(element, "field");
            // The parse decoded the reply's entities once; the server escapes its reasons once more.
            std::string reason = attribute(element, "reason");
            // The ampersand must come last: decoded first, "&amp;lt;" would turn into "&lt;" and
            // then into a bracket, one level too many.
            replaceAllInFormText(reason, "&lt;", "<");
            replaceAllInFormText(reason, "&gt;", ">");
            replaceAllInFormText(reason, "&amp;", "&");
            if (field == "base") message += reason + "\n";
            else message += "- " + field + ": " + reason + "\n";
        }
    }
    if (message.empty()) {
        // No reasons from the server: the player hears what happened in plain
        // words; the error's codes go to the log.
        const std::string description = error ? error->localizedDescription() : std::string();
        const std::string domain = error ? error->domain() : std::string();
        const long code = error ? error->code() : 0;
        NSLog("A form's request failed: %@ (%@[%ld])", description, domain, code);
        // The domain tells the two cases apart: the form's own status domain means that there was
        // no transport error, any other one that the server was not reached.
        message = domain == kOFFormStatusDomain ? kOFFormServerRefusedText : OFProviderHost::kCannotReachServerText;
    }
    return message;
}

void OFFormControllerHelper::_requestErroredBehavior(NSObject* object) {
    // Nobody is looking any more, so there is no alert; only the lock is taken off.
    if (!replyStillWanted()) {
        mIsSubmitting = false;
        return;
    }
    auto* loader = NSCast<OFOAuthAPIRequestLoader>(object);
    NSError* error = loader ? loader->error() : nullptr;
    // A null object, as sent when there is no provider, also lands here: there is no response, so
    // the code is 0 and the player gets the text for a refusal.
    if (!error) {
        // A server that answered a bad status (or a request never sent) has
        // no transport error: the line names the status instead of " ([0])".
        OFOAuthURLResponse* response = loader ? loader->oauthResponse() : nullptr;
        NSHTTPURLResponse* http = response ? response->urlResponse() : nullptr;
        error = NSError::errorWithDomain(
            kOFFormStatusDomain, http ? http->statusCode() : 0,
            NSDictionary::dictionaryWithObject(NSString::stringWithString("Server sent unknown error message"),
                                               NSLocalizedDescriptionKey));
    }
    // Comparing with the two fixed texts is enough to decide on the retry button, since reasons
    // listed by the server give a different message.
    const std::string message = errorMessageForReply(loader ? loader->data() : nullptr, error);
    // Nothing the player typed was refused: the same form may go through on another try.
    mOfferRetry = message == kOFFormServerRefusedText || message == OFProviderHost::kCannotReachServerText;
    _requestErroredWithMessage(message);
    // Reset at once, because the XP route calls the same alert method without setting the flag and
    // must not inherit an old offer.
    mOfferRetry = false;
}

void OFFormControllerHelper::_requestErroredWithMessage(const std::string& message) {
    // The loading screen goes first, so that it does not cover the alert.
    hideLoadingScreen();
    onPresentingErrorDialog();
    // The server's texts are shown as they stand: the alert draws no markup.
    if (!mOfferRetry) {
        UIAlertView::alertWithTitle("Oops! There was a problem:", message, nullptr, "Ok", {})->show();
    } else {
        // Made on the first need and then kept by the form for later alerts; initWithForm ties it
        // to this form.
        if (!mRetryAlertDelegate) mRetryAlertDelegate = NSMakeAutoreleased<OFFormRetryAlertDelegate>(
            [this](OFFormRetryAlertDelegate* d) { return d->initWithForm(this); });
        UIAlertView::alertWithTitle("Oops! There was a problem:", message, mRetryAlertDelegate.get(), "Ok",
                                    {kOFFormRetryTitle})
            ->show();
    }
    // The alert's buttons are pressed later, so a retry finds the form unlocked.
    mIsSubmitting = false;
}

bool OFFormRetryAlertDelegate::initWithForm(OFFormControllerHelper* form) {
    if (!NSObject::init()) return false;
    form_ = form;
    return true;
}

void OFFormRetryAlertDelegate::alertViewClickedButtonAtIndex(UIAlertView* alert, int index) {
    // Covers a form that has gone in the meantime and an alert closed without one of its buttons.
    if (!form_ || !alert || index < 0 || index >= alert->numberOfButtons()) return;
    // Goes by the title, so the order of the buttons does not matter; "Ok" simply closes the
    // alert.
    if (alert->buttonTitles()[static_cast<size_t>(index)] != kOFFormRetryTitle) return;
    // Sending again can fail at once or close the form, so it is held until the call returns.
    Ref<OFFormControllerHelper> keep(form_);
    // Takes the normal way in, so the lock and the loading screen apply again and the fields are
    // read afresh, with whatever the player has changed since.
    form_->onSubmitForm(nullptr);
}
