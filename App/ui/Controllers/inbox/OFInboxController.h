#pragma once
// The base of the inbox's two lists: the player's subscriptions (forum
// threads and IM conversations), a page at a time, each opening its thread
// or conversation. A conversation row expands into an action row whose
// delete button asks before the conversation is deleted. It also starts new
// conversations: with a friend picked from the friend picker, or, made with
// initAndBeginConversationWith, with a given player as soon as it shows
// (such a screen loads no list by itself).
#include <string>

#include "Foundation/Ref.h"
#include "OFFriendPickerDelegate.h"
#include "OFTableSequenceControllerHelper.h"

class OFSubscription;
class OFUser;

class OFInboxController : public OFTableSequenceControllerHelper, public OFFriendPickerDelegate {
    NS_CLASS(OFInboxController, OFTableSequenceControllerHelper)

    static constexpr int kDeleteActionTag = 1;
    static constexpr const char* kPickerPrompt = "Select a friend to message";

    bool initAndBeginConversationWith(OFUser* user);
    // The conversation starts when the screen appears.
    void beginConversationWith(OFUser* user);
    OFUser* pendingConversationUser() const { return mPendingConversationUser; }
    NSIndexPath* actionIndexPath() const { return mActionIndexPath; }

    // --- list hooks --------------------------------------------------------------
    bool autoLoadData() override { return !mPendingConversationUser; }
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    bool allowPagination() override { return true; }
    std::string getTableHeaderViewName() override { return ""; }
    void onTableHeaderCreated(UIViewController*) override {}
    std::string getNoDataFoundMessage() override { return "Your inbox is empty."; }
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    std::string actionCellClassName() override { return "InboxAction"; }
    void onBeforeResourcesProcessed(OFPaginatedSeries* series) override;
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void viewDidAppear(bool animated) override;

    // What a list keeps of a downloaded page, and where it stores the number
    // of kept subscriptions with unread posts; the plain inbox keeps all and
    // stores nothing.
    virtual bool keepsSubscription(OFSubscription* subscription) {
        (void)subscription;
        return true;
    }
    virtual void storeUnreadCount(long count) { (void)count; }

    // --- deleting a conversation ---------------------------------------------------
    void actionPressedForTag(int tag, NSIndexPath* indexPath) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;
    void deletionWasSuccessful();

    // --- starting a conversation ---------------------------------------------------
    void _newMessagePressed();
    void pickerFinishedWithSelectedUser(OFUser* user) override;
    bool respondsToPickerCancelled() const override { return true; }
    void pickerCancelled() override;
    void _conversationStarted(NSObject* data);
    void _conversationError();

private:
    void startPendingConversation();
    void setComposeEnabled(bool enabled);

    Ref<OFUser> mPendingConversationUser;
    Ref<NSIndexPath> mActionIndexPath;
    // One start request at a time: the screen reappearing under the picker
    // must not start the same conversation again.
    bool mStartingConversation = false;
};
