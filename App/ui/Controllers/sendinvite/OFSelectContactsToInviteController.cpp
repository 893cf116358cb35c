/*
 * Keeps two arrays: the contacts added so far, which are the rows, and those selected, which carry
 * the check marks. The factory seeds both from the entry screen's earlier state, taps toggle the
 * selection, and the header's picker adds to both through addPerson. Both go back to the entry
 * screen only in done, so the edits to the lists stay local until then.
 */
#include "OFSelectContactsToInviteController.h"

#include "Foundation/NSIndexPath.h"
#include "OFControllerLoaderObjC.h"
#include "OFDeviceContact.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFSelectContactsToInviteHeaderController.h"
#include "OFSelectInviteTypeController.h"
#include "OFSelectableContactCell.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"

NS_IMPLEMENT_CLASS(OFSelectContactsToInviteController, OFTableSequenceControllerHelper,
    cls.method("done", &OFSelectContactsToInviteController::done);
    cls.method("shouldAlwaysShowNavBar", &OFSelectContactsToInviteController::shouldAlwaysShowNavBar);
)

OFSelectContactsToInviteController* OFSelectContactsToInviteController::inviteController(
    OFSelectInviteTypeController* inviteType, NSArray* alreadyAdded, NSArray* alreadySelected) {
    auto* picker = dynamic_cast<OFSelectContactsToInviteController*>(
        OFControllerLoaderObjC::loader()->load("SelectContactsToInvite"));
    // Also reached when the loaded controller is of another class.
    if (!picker) return nullptr;
    picker->setTitle("Invite Contacts");
    picker->mInviteTypeController = inviteType;
    picker->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::titled("Done", UIBarButtonItemStylePlain, picker, sel("done")));
    // With the back button hidden, "Done" is the bar's way out, and it is what hands the result
    // back.
    picker->navigationItem()->setHidesBackButton(true);
    // The arrays are copied so that adding or toggling here does not alter the caller's arrays.
    // The contact objects in them are shared, not copied.
    picker->mAddedContacts = alreadyAdded ? NSMutableArray::arrayWithArray(alreadyAdded) : NSMutableArray::array();
    picker->mSelectedContacts = alreadySelected ? NSMutableArray::arrayWithArray(alreadySelected) : NSMutableArray::array();
    return picker;
}

OFSelectContactsToInviteController::~OFSelectContactsToInviteController() = default;

// The rows come straight from the added contacts, checked or not; the failure invocation is not
// needed.
void OFSelectContactsToInviteController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation*) {
    if (success) success->invokeWith(OFPaginatedSeries::paginatedSeriesFromArray(mAddedContacts));
}

void OFSelectContactsToInviteController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFDeviceContact::staticClass()] = "SelectableContact";
}

void OFSelectContactsToInviteController::onTableHeaderCreated(UIViewController* header) {
    // The header needs this link to hand over what is picked; without it a pick is dropped.
    if (auto* add = dynamic_cast<OFSelectContactsToInviteHeaderController*>(header)) add->setContactInviteController(this);
}

void OFSelectContactsToInviteController::onSectionsCreated(NSMutableArray* sections) {
    if (!sections || sections->count() == 0) return;
    // The page of contacts is given without a title of its own, so the first section receives one
    // here.
    if (auto* first = dynamic_cast<OFTableSectionDescription*>(sections->objectAtIndex(0)))
        first->setTitle("Contacts To Invite");
}

void OFSelectContactsToInviteController::onCellResourceChanged(OFTableCellHelper* cell, NSObject* resource) {
    // Rows are reused while scrolling, so the mark is set anew from the selection for each
    // resource, off as well as on.
    if (auto* selectable = dynamic_cast<OFSelectableContactCell*>(cell))
        selectable->setChecked(mSelectedContacts && mSelectedContacts->containsObject(resource));
}

void OFSelectContactsToInviteController::onCellWasClicked(NSObject* resource, NSIndexPath* path) {
    auto* contact = dynamic_cast<OFDeviceContact*>(resource);
    if (!contact || !path) return;
    // A row that is not on screen has no cell, and then the selection is left alone too: mark and
    // array change together or not at all.
    if (auto* cell = dynamic_cast<OFSelectableContactCell*>(tableView()->cellForRowAtIndexPath(path))) {
        if (!mSelectedContacts->containsObject(contact)) {
            cell->setChecked(true);
            mSelectedContacts->addObject(contact);
        } else {
            cell->setChecked(false);
            mSelectedContacts->removeObject(contact);
        }
    }
    // Removes the tap's highlight; the check mark alone shows the selection.
    tableView()->deselectRowAtIndexPath(path, true);
}

void OFSelectContactsToInviteController::addPerson(int32_t recordId, const std::string& name, NSData* imageData,
                                                   const std::string& number, const std::string& email) {
    if (!mAddedContacts) mAddedContacts = NSMutableArray::array();
    if (!mSelectedContacts) mSelectedContacts = NSMutableArray::array();
    OFDeviceContact* contact = nullptr;
    for (NSObject* object : *mAddedContacts) {
        auto* added = dynamic_cast<OFDeviceContact*>(object);
        if (added && added->recordId() == recordId) {
            contact = added;
            break;
        }
    }
    if (!contact) {
        contact = NSMakeAutoreleased<OFDeviceContact>([](OFDeviceContact* c) { return c->init(); });
        contact->setRecordId(recordId);
        contact->setName(name);
        contact->setImageData(imageData);
        mAddedContacts->addObject(contact);
    }
    // One value an entry: the one picked last.
    contact->setNumber(number);
    contact->setEmail(email);
    // Picking an unchecked contact again checks it; one already checked is not added twice.
    if (!mSelectedContacts->containsObject(contact)) mSelectedContacts->addObject(contact);
    // Reloads the list so that the new entry or the changed value shows.
    _refreshData();
}

void OFSelectContactsToInviteController::addPersonWithEmail(int32_t recordId, const std::string& name,
                                                            NSData* imageData, const std::string& email) {
    addPerson(recordId, name, imageData, "", email);
}

void OFSelectContactsToInviteController::addPersonWithPhoneNumber(int32_t recordId, const std::string& name,
                                                                  NSData* imageData, const std::string& number) {
    addPerson(recordId, name, imageData, number, "");
}

// Popping can drop the navigation stack's hold on this screen, so the local reference keeps it
// alive until the function returns.
void OFSelectContactsToInviteController::done() {
    Ref<OFSelectContactsToInviteController> keep(this);
    if (mInviteTypeController) {
        // The selection may be smaller than the added list: unchecked contacts are handed back as
        // well, so they can be listed again next time.
        mInviteTypeController->updateSelectedType(OFSelectInviteTypeController::kInviteTypeContacts, mSelectedContacts);
        mInviteTypeController->setAddedContacts(mAddedContacts);
    }
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}
