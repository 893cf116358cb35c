/*
 * Runs the modal password form from presentation to answer. getExtendedCredentials stores the
 * three invocations and presents the form from the dashboard's root controller; a cancel, an
 * accepted submission or an error dialog then decides which one is invoked. The invocations stay
 * stored after they fire, until the next getExtendedCredentials replaces them or the destructor
 * releases them.
 */
#include "OFTwitterExtendedCredentialController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "OFISerializer.h"
#include "OFNavigationController.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

// The Cancel button made in viewWillAppear finds its action through the name registered here, so
// the two strings must stay the same.
NS_IMPLEMENT_CLASS(OFTwitterExtendedCredentialController, OFFormControllerHelper,
    cls.method("cancel", &OFTwitterExtendedCredentialController::cancel);
    cls.method("dismiss", &OFTwitterExtendedCredentialController::dismiss);
)

OFTwitterExtendedCredentialController::~OFTwitterExtendedCredentialController() {
    mOnSuccess = nullptr;
    mOnFailure = nullptr;
    mOnCancel = nullptr;
}

void OFTwitterExtendedCredentialController::cancel() {
    // Dismissing may release the last reference to this controller, yet mOnCancel is read
    // afterwards; the local Ref keeps the object alive until the method returns.
    Ref<OFTwitterExtendedCredentialController> keep(this);
    dismiss();
    if (mOnCancel) mOnCancel->invokeWith(nullptr, kAnswerDelay);
}

void OFTwitterExtendedCredentialController::onFormSubmitted(NSObject*) {
    Ref<OFTwitterExtendedCredentialController> keep(this);
    dismiss();
    if (mOnSuccess) mOnSuccess->invokeWith(nullptr, kAnswerDelay);
}

void OFTwitterExtendedCredentialController::onPresentingErrorDialog() {
    if (mOnFailure) mOnFailure->invoke();
}

void OFTwitterExtendedCredentialController::dismiss() {
    if (UIViewController* root = VuzoVedev::getRootController()) root->dismissModalViewControllerAnimated(true);
}

void OFTwitterExtendedCredentialController::addHiddenParameters(OFISerializer* parameterStream) {
    OFFormControllerHelper::addHiddenParameters(parameterStream);
    parameterStream->ioNSStringToKey("credential_type", "twitter");
}

void OFTwitterExtendedCredentialController::populateViewDataMap(NSMutableDictionary* dataMap) {
    // The value comes first and the key second: key "1" leads to the field name "password".
    dataMap->setObject(NSString::stringWithString("password"), "1");
}

void OFTwitterExtendedCredentialController::getExtendedCredentials(OFInvocation* onSuccess, OFInvocation* onFailure,
                                                                   OFInvocation* onCancel) {
    // Stored before the root is looked up, because the path without a root already answers through
    // mOnFailure.
    mOnSuccess = onSuccess;
    mOnFailure = onFailure;
    mOnCancel = onCancel;
    UIViewController* root = VuzoVedev::getRootController();
    if (!root) {
        // With the dashboard closed there is nowhere to ask; the caller still
        // needs its answer, after it has finished asking.
        if (Ref<OFInvocation> failure = mOnFailure)
            NSRunLoop::currentRunLoop()->perform([failure] { failure->invoke(); });
        return;
    }
    setTitle("Settings");
    // The navigation controller supplies the bar that shows the title and the Cancel button.
    auto* nav = NSMakeAutoreleased<OFNavigationController>(
        [&](OFNavigationController* n) { return n->initWithRootViewController(this); });
    root->presentModalViewController(nav, true);
}

void OFTwitterExtendedCredentialController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::systemItem(UIBarButtonSystemItemCancel, this, sel("cancel")));
}
