/*
 * Drives the form that changes the e-mail address of the account. Each appearance blanks the
 * screen and asks for the current address, and the answer comes back later through one of two
 * invocations. On submission the typed address is copied into a member first, and the success
 * handler builds its confirmation screen from that copy.
 */
#include "OFChangeEmailController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFAccountSetupBaseController.h"
#include "OFHttpBasicCredential.h"
#include "OFISerializer.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFUserService.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITextField.h"
#include "UIView+VuzoVedev.h"
#include "VuzoVedev.h"

// The strings here must match the selectors passed to sel() in viewWillAppear, since the
// invocations find their methods by these names.
NS_IMPLEMENT_CLASS(OFChangeEmailController, OFFormControllerHelper,
    cls.field("currentEmailLabel", &OFChangeEmailController::mCurrentEmailLabel);
    cls.field("newEmailField", &OFChangeEmailController::mNewEmailField);
    cls.method("_onEmailFetched:", &OFChangeEmailController::_onEmailFetched);
    cls.method("_onEmailFetchFailed", &OFChangeEmailController::_onEmailFetchFailed);
)

namespace {
constexpr int kEmailFieldTag = 1;
}  // namespace

OFChangeEmailController::~OFChangeEmailController() = default;

void OFChangeEmailController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    // Blanked before the request goes out, so an address from an earlier visit is not shown while
    // the answer is pending.
    if (mCurrentEmailLabel) mCurrentEmailLabel->setText("");
    if (mNewEmailField) mNewEmailField->setText("");
    OFUserService::getEmailForUser("me", OFInvocation::invocationForTarget(this, sel("_onEmailFetched:")),
                                   OFInvocation::invocationForTarget(this, sel("_onEmailFetchFailed")));
}

void OFChangeEmailController::_onEmailFetched(NSObject* resources) {
    auto* series = NSCast<OFPaginatedSeries>(resources);
    // An empty series, a null result or a first object of another type all give null here and take
    // the failure path, so objectAtIndex(0) is not reached on an empty series.
    auto* credential = series && series->count() > 0 ? NSCast<OFHttpBasicCredential>(series->objectAtIndex(0)) : nullptr;
    if (!credential) {
        _onEmailFetchFailed();
        return;
    }
    if (mCurrentEmailLabel) mCurrentEmailLabel->setText(credential->email());
}

void OFChangeEmailController::_onEmailFetchFailed() {
    if (mCurrentEmailLabel) mCurrentEmailLabel->setText("error getting email for user");
}

void OFChangeEmailController::populateViewDataMap(NSMutableDictionary* dataMap) {
    dataMap->setObject(NSString::stringWithString("email"), std::to_string(kEmailFieldTag));
}

void OFChangeEmailController::addHiddenParameters(OFISerializer* parameterStream) {
    parameterStream->ioNSStringToKey("id", "me");
}

void OFChangeEmailController::onBeforeFormSubmitted() {
    // A missing view or one that is not a text field yields an empty string instead of a crash.
    auto* field = dynamic_cast<UITextField*>(OFFindViewByTag(view(), kEmailFieldTag));
    mEmailAttemptingToClaim = field ? field->text() : std::string();
}

void OFChangeEmailController::onFormSubmitted(NSObject*) {
    if (mNewEmailField) mNewEmailField->setText(mEmailAttemptingToClaim);
    VuzoVedev::reloadInactiveTabBars();
    // The address is passed as an argument for %@, so a percent sign typed in it is not read as a
    // format.
    UIViewController* done = OFAccountSetupBaseController::messageController(
        NSFormat("Your email has been changed to\n%@.", mEmailAttemptingToClaim), "Change Email", "");
    if (done && navigationController()) navigationController()->pushViewController(done, true);
}
