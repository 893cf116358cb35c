#pragma once
// The check list of address-book contacts picked so far
// ("SelectContactsToInvite"); its header's button adds more from the people
// picker. Nothing is fetched from a server. The picked contacts and the
// selection go back to the entry screen on "Done".
#include <cstdint>
#include <string>

#include "Foundation/NSMutableArray.h"
#include "Foundation/Ref.h"
#include "OFSelectInviteTypeController.h"
#include "OFTableSequenceControllerHelper.h"

class NSData;

class OFSelectContactsToInviteController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFSelectContactsToInviteController, OFTableSequenceControllerHelper)

    // Loaded as "SelectContactsToInvite" (autoreleased), nullptr when it cannot be made.
    static OFSelectContactsToInviteController* inviteController(OFSelectInviteTypeController* inviteType,
                                                                NSArray* alreadyAdded, NSArray* alreadySelected);
    ~OFSelectContactsToInviteController() override;

    NSMutableArray* addedContacts() const { return mAddedContacts; }
    NSMutableArray* selectedContacts() const { return mSelectedContacts; }

    // A person's picked value: the entry of that record id takes it (its
    // other value is dropped), or a new entry is added; either is selected.
    void addPersonWithEmail(int32_t recordId, const std::string& name, NSData* imageData, const std::string& email);
    void addPersonWithPhoneNumber(int32_t recordId, const std::string& name, NSData* imageData,
                                  const std::string& number);
    void done();

    // --- list hooks ----------------------------------------------------------
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned, OFInvocation*, OFInvocation*) override {}
    bool shouldDisplayEmptyDataSet() override { return false; }
    std::string getNoDataFoundMessage() override { return ""; }
    std::string getDataNotLoadedYetMessage() override { return "Loading Contacts..."; }
    std::string getTableHeaderControllerName() override { return "SelectContactsToInviteHeader"; }
    bool usePlainTableSectionHeaders() override { return true; }
    bool shouldAlwaysShowNavBar() { return true; }
    NSObject* getService() override { return nullptr; }
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    void onTableHeaderCreated(UIViewController* header) override;
    void onSectionsCreated(NSMutableArray* sections) override;
    void onCellResourceChanged(OFTableCellHelper* cell, NSObject* resource) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* path) override;

private:
    void addPerson(int32_t recordId, const std::string& name, NSData* imageData, const std::string& number,
                   const std::string& email);

    Ref<OFSelectInviteTypeController> mInviteTypeController;
    Ref<NSMutableArray> mSelectedContacts;
    Ref<NSMutableArray> mAddedContacts;
};
