#pragma once
// The invitation's entry screen ("SelectInviteType", parameter "invite_id"):
// two rows, VuzoVedev friends and address-book contacts, each with how many
// are selected, under the invitation's icon and incentive. The selections
// live here; the pickers start from copies and write back on "Done".
// "Invite" goes on to the compose screen with the friends, then the contacts.
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/Ref.h"
#include "OFInviteDefinition.h"
#include "OFSelectInviteTypeCell.h"
#include "OFTableStaticControllerHelper.h"

class OFInvocation;
class OFSelectInviteTypeHeaderController;

class OFSelectInviteTypeController : public OFTableStaticControllerHelper {
    NS_CLASS(OFSelectInviteTypeController, OFTableStaticControllerHelper)

    enum InviteType { kInviteTypeFriends = 0, kInviteTypeContacts = 1 };

    // Loaded as "SelectInviteType" for the definition (empty: the primary one); autoreleased.
    static OFSelectInviteTypeController* inviteTypeControllerWithInviteIdentifier(const std::string& identifier);
    ~OFSelectInviteTypeController() override;

    // Also for a nil dictionary: the title and the "Invite" button.
    void customLoader(NSObject* params);
    // The flow as the dashboard's modal, with a "Cancel" that closes the dashboard.
    void openAsModal();

    NSArray* getSelectedListForType(int type) const;
    void updateSelectedType(int type, NSArray* list);
    void updateCell(OFSelectInviteTypeCell* cell, int count);
    NSArray* addedContacts() const { return mAddedContacts; }
    void setAddedContacts(NSArray* contacts) { mAddedContacts = contacts; }
    const std::string& inviteId() const { return mInviteId; }
    void setInviteId(const std::string& identifier) { mInviteId = identifier; }
    OFInviteDefinition* definition() const { return mDefinition; }
    OFSelectInviteTypeCell* cellForType(int type) const;
    OFSelectInviteTypeHeaderController* header() const { return mHeader; }
    // Whether a friends picker of this flow has asked for its list: every
    // later download of the list waits (the picker is made anew each visit).
    bool friendsListRequested() const { return mFriendsListRequested; }
    void setFriendsListRequested(bool requested) { mFriendsListRequested = requested; }

    // --- actions and replies -------------------------------------------------
    void advance();
    void inviteVuzoVedevFriends();
    void inviteContacts();
    void didGetInviteDefinition(NSObject* series);
    void didFailGetInviteDefinition();
    void dismissDashboard();
    // The close invocation's ends: back to the controller (the user parameter), or to the root.
    void _closeByPoppingTo(NSObject* unused, NSObject* controller);
    void _closeByPoppingToRoot();

    // --- list hooks ----------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    NSMutableArray* buildTableSectionDescriptions() override;
    std::string getTableHeaderControllerName() override { return "SelectInviteTypeHeader"; }
    void onTableHeaderCreated(UIViewController* header) override;
    UIView* tableViewViewForHeaderInSection(UITableView* table, long section) override;
    float tableViewHeightForHeaderInSection(UITableView* table, long section) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* path) override;
    std::string getNoDataFoundMessage() override { return ""; }

private:
    void _setUpNavigation();
    void applyDefinitionToHeader();
    OFSelectInviteTypeCell* createCell(int type, const std::string& title, const std::string& iconName,
                                       const std::string& selector);
    OFInvocation* makeCloseInvocation();

    std::string mInviteId;
    OFSelectInviteTypeHeaderController* mHeader = nullptr;
    Ref<OFInviteDefinition> mDefinition;
    Ref<NSMutableArray> mSelected[2];
    Ref<OFSelectInviteTypeCell> mCells[2];
    Ref<NSArray> mAddedContacts;
    bool mFriendsListRequested = false;
};
