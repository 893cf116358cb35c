/*
 * Opens the system's people picker and passes the chosen value on to the contact list. addContact
 * presents the picker on the root controller with this header as its delegate; a pick or a cancel
 * comes back here, and either one dismisses it. A pick is reduced to a record id, a name, an
 * optional picture and one value before it reaches the list, which must have been linked
 * beforehand through setContactInviteController.
 */
#include "OFSelectContactsToInviteHeaderController.h"

#include "ABPeoplePickerNavigationController.h"
#include "Foundation/NSData.h"
#include "Foundation/NSStringFormat.h"
#include "OFSelectContactsToInviteController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSelectContactsToInviteHeaderController, UIViewController,
    cls.field("addContactIcon", &OFSelectContactsToInviteHeaderController::mAddContactIcon);
    cls.field("addContactLabel", &OFSelectContactsToInviteHeaderController::mAddContactLabel);
    cls.field("addContactButton", &OFSelectContactsToInviteHeaderController::mAddContactButton);
    cls.method("addContact", &OFSelectContactsToInviteHeaderController::addContact);
)

OFSelectContactsToInviteHeaderController::~OFSelectContactsToInviteHeaderController() = default;

void OFSelectContactsToInviteHeaderController::setContactInviteController(OFSelectContactsToInviteController* list) {
    mContactInviteController = list;
}

// Builds the row's name from what the record holds: "Ann" and "Lee" give "Ann Lee", "Lee" alone
// gives "Lee", and a record with neither is named by the picked number or address, so the row is
// not left blank.
std::string OFSelectContactsToInviteHeaderController::contactName(const ABPerson& person, const std::string& picked) {
    const std::string first = ABRecordCopyValue(person, kABPersonFirstNameProperty);
    const std::string last = ABRecordCopyValue(person, kABPersonLastNameProperty);
    if (!first.empty() && !last.empty()) return NSFormat("%@ %@", first, last);
    if (!first.empty()) return first;
    if (!last.empty()) return last;
    return picked;
}

void OFSelectContactsToInviteHeaderController::addContact() {
    auto* picker = NSMakeAutoreleased<ABPeoplePickerNavigationController>(
        [](ABPeoplePickerNavigationController* p) { return p->init(); });
    if (!picker) return;
    picker->setPeoplePickerDelegate(this);
    // Limits the choice to these two kinds, which is why the selection callback may treat whatever
    // is not an e-mail as a phone number.
    picker->setDisplayedProperties({kABPersonEmailProperty, kABPersonPhoneProperty});
    UIViewController* root = VuzoVedev::getRootController();
    if (!root) return;
    // The root shows it inside the dashboard on the large screen. The
    // platform's popover stands upright in the window and does not turn with
    // the dashboard's landscape, so it is not used for the picker.
    root->presentModalViewController(picker, true);
    // On the phone the modal takes the upright window: it is turned as the dashboard is.
    if (!VuzoVedev::isLargeScreen()) VuzoVedev::transformViewToDashboardOrientation(picker->view());
}

bool OFSelectContactsToInviteHeaderController::peoplePickerShouldContinueAfterSelectingPersonProperty(
    ABPeoplePickerNavigationController*, const ABPerson& person, ABPropertyID property,
    ABMultiValueIdentifier identifier) {
    // Holds this header until the function returns, whatever the dismissal or the list's refresh
    // lets go of.
    Ref<OFSelectContactsToInviteHeaderController> keep(this);
    dismissPicker();
    const ABRecordID recordId = ABRecordGetRecordID(person);
    // The picker reports a value by its identifier, which is not its position, so it is turned
    // into an index before the value is read.
    const std::string value = ABMultiValueCopyValueAtIndex(
        person, property, ABMultiValueGetIndexForIdentifier(person, property, identifier));
    // Stays null for a person without a picture, and the contact's row then shows the default one.
    NSData* image = nullptr;
    if (ABPersonHasImageData(person)) {
        const std::vector<uint8_t> bytes = ABPersonCopyImageData(person);
        image = NSData::dataWithBytes(bytes.data(), bytes.size());
    }
    const std::string name = contactName(person, value);
    // The picker is already dismissed by now, so an empty value or a missing list simply ends the
    // pick with nothing added.
    if (!mContactInviteController || value.empty()) return false;
    if (property == kABPersonEmailProperty) mContactInviteController->addPersonWithEmail(recordId, name, image, value);
    else mContactInviteController->addPersonWithPhoneNumber(recordId, name, image, value);
    // False tells the picker not to carry out its own action for the value, such as calling the
    // number.
    return false;
}

void OFSelectContactsToInviteHeaderController::peoplePickerDidCancel(ABPeoplePickerNavigationController*) {
    dismissPicker();
}

void OFSelectContactsToInviteHeaderController::dismissPicker() {
    // The dismissal goes through the root controller because that is where the picker was
    // presented.
    if (UIViewController* root = VuzoVedev::getRootController()) root->dismissModalViewControllerAnimated(true);
}

void OFSelectContactsToInviteHeaderController::resizeView(UIView* parent) {
    UIView* own = view();
    float height = own->frame().size.height;
    if (mAddContactLabel && mAddContactLabel->superview()) {
        // Converted to this view's coordinates, since the label may sit in a nested view. A label
        // at y 30 with height 20 gives a header of 70; without a label the present height is kept.
        CGRect r = mAddContactLabel->superview()->convertRectToView(mAddContactLabel->frame(), own);
        height = r.origin.y + r.size.height + 20;
    }
    own->setFrame(CGRectMake(0, 0, parent ? parent->frame().size.width : own->frame().size.width, height));
    own->layoutIfNeeded();
}
