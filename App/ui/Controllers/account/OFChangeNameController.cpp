/*
 * Drives the form that renames the player. The current name comes from the client's own record, so
 * no request is needed when the screen appears. The typed name is captured before submission; on
 * success it updates that record and the label, and is then quoted on the confirmation screen.
 */
#include "OFChangeNameController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFAccountSetupBaseController.h"
#include "OFISerializer.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITextField.h"
#include "UIView+VuzoVedev.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFChangeNameController, OFFormControllerHelper,
    cls.field("currentNameLabel", &OFChangeNameController::mCurrentNameLabel);
)

namespace {
// Used twice: as the key that maps the field to "name", and to find the same field when its text
// is captured. Both must agree with the tag in the layout.
constexpr int kNameFieldTag = 1;
constexpr int kDeviceAccountNoteTag = 5;
}  // namespace

OFChangeNameController::~OFChangeNameController() = default;

void OFChangeNameController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    if (mCurrentNameLabel) mCurrentNameLabel->setText(VuzoVedev::lastLoggedInUserName());
    // The note is only ever hidden here, not shown again, so its initial visibility comes from the
    // layout.
    if (VuzoVedev::loggedInUserHasNonDeviceCredential())
        if (UIView* note = OFFindViewByTag(view(), kDeviceAccountNoteTag)) note->setHidden(true);
}

void OFChangeNameController::populateViewDataMap(NSMutableDictionary* dataMap) {
    dataMap->setObject(NSString::stringWithString("name"), std::to_string(kNameFieldTag));
}

void OFChangeNameController::addHiddenParameters(OFISerializer* parameterStream) {
    parameterStream->ioNSStringToKey("id", "me");
}

void OFChangeNameController::onBeforeFormSubmitted() {
    auto* field = dynamic_cast<UITextField*>(OFFindViewByTag(view(), kNameFieldTag));
    // Captured now because onFormSubmitted reports this text, whatever the field holds by then.
    mNameAttemptingToClaim = field ? field->text() : std::string();
}

void OFChangeNameController::onFormSubmitted(NSObject*) {
    // Comes before the tab bars reload, so that anything rebuilt there can already read the new
    // name.
    VuzoVedev::loggedInUserChangedNameTo(mNameAttemptingToClaim);
    if (mCurrentNameLabel) mCurrentNameLabel->setText(mNameAttemptingToClaim);
    VuzoVedev::reloadInactiveTabBars();
    // The name is shown as it stands: it is the player's text, not a format.
    UIViewController* done = OFAccountSetupBaseController::messageController(
        NSFormat("You have changed your VuzoVedev name to %@.", mNameAttemptingToClaim), "Change Name", "");
    if (done && navigationController()) navigationController()->pushViewController(done, true);
}
