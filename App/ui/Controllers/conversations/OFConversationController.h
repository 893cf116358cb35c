#pragma once
// An instant-message conversation with one other player ("Conversation"):
// speech bubbles with the newest message at the bottom, a row telling
// whether the other player is online, and the growing message box along the
// stack's bottom edge. The screen starts the conversation on the server when
// it has only the player, downloads its history once, then polls the
// conversation's posts newer than the largest id shown at the chat frequency
// while it shows. Leaving it stops the polling, whatever answers come later.
#include <string>

#include "Foundation/Ref.h"
#include "OFCustomBottomView.h"
#include "OFExpandableSinglelineTextFieldDelegate.h"
#include "OFKeyboardAdjustment.h"
#include "OFTableSequenceControllerHelper.h"

class NSNotification;
class OFConversationMessageBoxController;
class OFPoller;
class OFUser;

class OFConversationController : public OFTableSequenceControllerHelper,
                                 public OFCustomBottomView,
                                 public OFKeyboardAdjustment,
                                 public OFExpandableSinglelineTextFieldDelegate {
    NS_CLASS(OFConversationController, OFTableSequenceControllerHelper)

    static constexpr const char* kNoDataMessage = "Start the conversation by typing a message and sending it below!";
    static constexpr const char* kStartFailedMessage = "An error occurred while initiating your IM.";
    static constexpr float kMessageBoxHeight = 43;

    // Autoreleased. No conversation id: the conversation with the user is started first.
    static OFConversationController* conversationWithId(const std::string& conversationId, OFUser* user);
    static OFConversationController* conversationWithId(const std::string& conversationId, OFUser* user,
                                                        const std::string& initialText);
    bool initWithConversationId(const std::string& conversationId, OFUser* user, const std::string& initialText);
    ~OFConversationController() override;

    // "user_id": the player is fetched, then the conversation started.
    void customLoader(NSObject* params);
    void getUserSuccess(NSObject* answer);
    void getUserFailure();

    void loadView() override;
    bool shouldAlwaysRefreshWhenShown() override { return !mHasCompletedInitialIndex; }
    bool isNewContentShownAtBottom() override { return true; }
    bool allowPagination() override { return false; }
    bool shouldRefreshAfterNotification() override { return true; }
    std::string getNotificationToRefreshAfter() override;
    bool isNotificationResourceValid(NSObject* resource) override;
    std::string getTableHeaderViewName() override { return ""; }
    void onTableHeaderCreated(UIViewController*) override {}
    void configureCell(OFTableCellHelper*, bool, bool, bool) override {}
    // What the large screen's keyboard covers of the stack: 85 left the
    // message box half under this platform's keyboard.
    float _keyboardAdjustment() override { return 115.0f; }
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    std::string getNoDataFoundMessage() override { return kNoDataMessage; }
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    UIView* getBottomView() override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The history's first page came: the poller starts after its largest id.
    void _initialIndexComplete(NSObject* page, NSObject* nextCall);
    void _startedConversation(NSObject* answer);
    void _errorStartingConversation();
    void _updateOnlineStatusWithUser(OFUser* user, bool online);
    // New posts announced: the base appends those of this conversation.
    void _postsDiscovered(NSObject* notification);
    void _userDidChangePresence(NSNotification* notification);
    void _pollingFailed(NSNotification* notification);
    void _KeyboardWillShow(NSNotification* notification);
    void _KeyboardWillHide(NSNotification* notification);
    // The offset moves by dy, never past the content's end nor above 0.
    void _adjustTableOffsetY(float dy, bool animated);
    void multilineTextFieldDidResize(OFExpandableSinglelineTextField* field) override;

    const std::string& conversationId() const { return mConversationId; }
    // Also the message box's.
    void setConversationId(const std::string& conversationId);
    OFUser* conversationUser() const { return mConversationUser; }
    void setConversationUser(OFUser* user);
    OFConversationMessageBoxController* messageBox() const { return mMessageBox; }
    OFPoller* poller() const { return mPoller; }
    bool hasCompletedInitialIndex() const { return mHasCompletedInitialIndex; }
    bool isKeyboardShown() const { return mIsKeyboardShown; }
    // The path its poller asks: "discussions/ID/posts.xml".
    std::string pollingPath() const;

private:
    void observe(bool on);
    void startConversation();
    void stopPoller();
    void showStartFailure();
    // Popped: later answers and notifications concern nobody.
    bool hasLeft() const { return mHasLeft; }

    std::string mConversationId;
    Ref<OFUser> mConversationUser;
    Ref<OFConversationMessageBoxController> mMessageBox;
    Ref<OFPoller> mPoller;
    std::string mInitialText;
    bool mHasCompletedInitialIndex = false;
    bool mIsKeyboardShown = false;
    bool mObserving = false;
    bool mHasLeft = false;
    float mKeyboardHeight = 0;
};
