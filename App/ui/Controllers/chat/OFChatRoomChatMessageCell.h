#pragma once
// One line of a chat room ("ChatRoomChatMessage"): the speaker's picture and
// name, the game they play (a link when it can be opened), and the whole
// message under them; the cell grows with the message.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFChatMessage;
class OFImageView;
class UILabel;
class UIViewController;

class OFChatRoomChatMessageCell : public OFTableCellHelper {
    NS_CLASS(OFChatRoomChatMessageCell, OFTableCellHelper)

    static constexpr float kMinimumHeight = 59;
    static constexpr const char* kGamePlacement = "chatRoomChatMessageCell";

    void onResourceChanged(NSObject* resource) override;

    // Whether the speaker's game can be opened: a real game id, and the
    // local player owns it or the server gave its icon.
    static bool shouldGameNameLink(OFChatMessage* message);
    void onClickedGameName();
    void onClickedRivorName();

    // The screen showing the cell (not retained).
    UIViewController* owner() const { return mOwner; }
    void setOwner(UIViewController* owner) { mOwner = owner; }

    OFImageView* profilePictureView() const { return mProfilePictureView; }
    OFImageView* gamePictureView() const { return mGamePictureView; }
    UILabel* playerNameLabel() const { return mPlayerNameLabel; }
    UILabel* gameNameLabel() const { return mGameNameLabel; }
    UILabel* chatMessageLabel() const { return mChatMessageLabel; }

private:
    Ref<OFImageView> mProfilePictureView, mGamePictureView;
    Ref<UILabel> mPlayerNameLabel, mGameNameLabel, mChatMessageLabel;
    Ref<OFChatMessage> mMessage;
    UIViewController* mOwner = nullptr;
};
