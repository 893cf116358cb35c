#pragma once
// The invitation's compose screen ("InviteFriends"): the chosen friends,
// then the contacts, under the editable message; "Send" sends the
// invitation and ends on the confirmation, whose "OK" runs the close
// invocation that ends the flow where it began.
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/Ref.h"
#include "OFInviteDefinition.h"
#include "OFTableSequenceControllerHelper.h"

class OFInviteFriendsHeaderController;

class OFInviteFriendsController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFInviteFriendsController, OFTableSequenceControllerHelper)

    ~OFInviteFriendsController() override;

    NSArray* selectedUsers() const { return mSelectedUsers; }
    void setSelectedUsers(NSArray* users) { mSelectedUsers = users; }
    OFInviteDefinition* definition() const { return mDefinition; }
    void setDefinition(OFInviteDefinition* definition) { mDefinition = definition; }
    OFInvocation* closeInvocation() const { return mCloseInvocation; }
    void setCloseInvocation(OFInvocation* invocation) { mCloseInvocation = invocation; }
    OFInviteFriendsHeaderController* header() const;
    // The confirmation's texts for that many people: title, then message.
    static std::pair<std::string, std::string> completionTexts(unsigned people);

    // --- actions and replies -------------------------------------------------
    void inviteFriends();
    void cancel();
    void inviteSuccess();
    void inviteFailure();
    void showNoFriendsSelectedMessage();
    void showNoConnectionMessage();
    void showSubmitFailedMessage();

    // --- list hooks ----------------------------------------------------------
    void viewDidLoad() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned, OFInvocation*, OFInvocation*) override {}
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    bool usePlainTableSectionHeaders() override { return true; }
    NSIndexPath* tableViewWillSelectRowAtIndexPath(UITableView*, NSIndexPath*) override { return nullptr; }
    std::string getTableHeaderControllerName() override { return "InviteFriendsHeader"; }
    void onTableHeaderCreated(UIViewController* header) override;
    UIViewController* getNoDataFoundViewController() override;
    std::string getNoDataFoundMessage() override;

private:
    Ref<NSArray> mSelectedUsers;
    Ref<OFInviteDefinition> mDefinition;
    Ref<OFInvocation> mCloseInvocation;
    // The send running: its answer is taken only while this screen waits for it.
    bool mSending = false;
};
