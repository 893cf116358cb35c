#pragma once
// A chat room ("ChatRoom"): the messages the activity poller finds while the
// room shows, newest at the bottom, over the message box, which stands along
// the stack's bottom edge. Polling runs at the chat frequency from the first
// appearance until the room goes; coming back rejoins the room first.
#include <string>

#include "Foundation/Ref.h"
#include "OFCustomBottomView.h"
#include "OFKeyboardAdjustment.h"
#include "OFTableSequenceControllerHelper.h"

class NSNotification;
class OFChatRoomInstance;
class OFChatRoomMessageBoxController;

class OFChatRoomController : public OFTableSequenceControllerHelper,
                             public OFCustomBottomView,
                             public OFKeyboardAdjustment {
    NS_CLASS(OFChatRoomController, OFTableSequenceControllerHelper)

    static constexpr const char* kEmptyMessage =
        "We're downloading messages in the background or no one has said anything yet.";

    ~OFChatRoomController() override;

    // "room_id", "room_name" and "room_type": a room joined at once.
    void customLoader(NSObject* params);

    std::string getTableHeaderControllerName() override { return ""; }
    bool isNewContentShownAtBottom() override { return true; }
    bool shouldRefreshAfterNotification() override { return true; }
    std::string getNotificationToRefreshAfter() override;
    bool allowPagination() override { return false; }
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    std::string getNoDataFoundMessage() override { return kEmptyMessage; }
    void onCellResourceChanged(OFTableCellHelper* cell, NSObject* resource) override;
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    // A poll may bring several lines: they go in newest first, as the list keeps them.
    void onBeforeResourcesProcessed(OFPaginatedSeries* series) override;
    float _keyboardAdjustment() override { return 85.0f; }
    UIView* getBottomView() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void rejoinRoom();
    void onRejoinedRoom();
    void onFailedToRejoinRoom();
    void setTopBarsVisible(bool visible);
    void _KeyboardWillShow(NSNotification* notification);
    void _KeyboardWillHide(NSNotification* notification);

    OFChatRoomInstance* roomInstance() const { return mRoomInstance; }
    void setRoomInstance(OFChatRoomInstance* room) { mRoomInstance = room; }
    OFChatRoomMessageBoxController* messageBox() const { return mMessageBox; }
    bool isKeyboardShown() const { return mKeyboardShown; }
    // Whether the room is on screen (between its appearance and its leaving):
    // a late rejoin answer must not start polling for a room no longer shown.
    bool isShowing() const { return mShowing; }

private:
    void observeKeyboard(bool observe);

    Ref<OFChatRoomInstance> mRoomInstance;
    Ref<OFChatRoomMessageBoxController> mMessageBox;
    Ref<UIView> mBottomView;
    bool mKeyboardShown = false;
    bool mAppearedBefore = false;
    bool mScrolledToBottomOnce = false;
    bool mMadeThroughParameters = false;
    bool mObservingKeyboard = false;
    bool mShowing = false;
    float mKeyboardHeight = 0;
};
