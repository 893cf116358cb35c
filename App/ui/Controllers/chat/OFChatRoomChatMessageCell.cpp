/*
 * Fills one chat line from an OFChatMessage and answers taps on the speaker's and the game's name.
 * onResourceChanged keeps the message for the tap handlers, then sets the labels in a fixed order:
 * the name is measured first, the game takes the width left beside it, and the message's height
 * decides the cell's height. shouldGameNameLink settles both the colour of the game name and
 * whether a tap on it does anything, so the two agree.
 */
#include "OFChatRoomChatMessageCell.h"

#include <algorithm>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFChatMessage.h"
#include "OFControllerLoaderObjC.h"
#include "OFGameProfileController.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFProfileController.h"
#include "OFUser.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UIViewController.h"

NS_IMPLEMENT_CLASS(OFChatRoomChatMessageCell, OFTableCellHelper,
    cls.field("profilePictureView", &OFChatRoomChatMessageCell::mProfilePictureView);
    cls.field("gamePictureView", &OFChatRoomChatMessageCell::mGamePictureView);
    cls.field("playerNameLabel", &OFChatRoomChatMessageCell::mPlayerNameLabel);
    cls.field("gameNameLabel", &OFChatRoomChatMessageCell::mGameNameLabel);
    cls.field("chatMessageLabel", &OFChatRoomChatMessageCell::mChatMessageLabel);
    cls.method("onClickedGameName", &OFChatRoomChatMessageCell::onClickedGameName);
    cls.method("onClickedRivorName", &OFChatRoomChatMessageCell::onClickedRivorName);
)

bool OFChatRoomChatMessageCell::shouldGameNameLink(OFChatMessage* message) {
    // A null message or a message without a user is simply not a link, which lets callers pass
    // mMessage unchecked.
    OFUser* user = message ? message->user() : nullptr;
    if (!user) return false;
    const std::string& gameId = user->lastPlayedGameId();
    // The id may also arrive as the literal text "null", which counts as no game just like an
    // empty id.
    if (gameId.empty() || gameId == "null") return false;
    return message->doesLocalPlayerOwnGame() || !message->playerCurrentGameIconUrl().empty();
}

void OFChatRoomChatMessageCell::onResourceChanged(NSObject* resource) {
    auto* message = dynamic_cast<OFChatMessage*>(resource);
    // Any other resource leaves the cell and its stored message as they were.
    if (!message) return;
    mMessage = message;
    // The labels take their widths for the cell's width first: the message is
    // measured at the width it is drawn in.
    layoutIfNeeded();
    OFUser* user = message->user();
    const std::string name = user ? user->name() : std::string();
    const std::string game = user ? user->lastPlayedGameName() : std::string();
    if (mProfilePictureView) mProfilePictureView->useProfilePictureFromUser(user);
    if (mGamePictureView) {
        mGamePictureView->setDefaultImage(OFImageLoader::loadImage("OFDefaultApplicationIcon.png"));
        mGamePictureView->setImageUrl(message->playerCurrentGameIconUrl());
    }
    // Names, game names and messages are other players' words: plain text.
    const std::string player = game.empty() ? name : NSFormat("%@ | ", name);
    // The separator is part of the measured text, so the game name starts right after it. "Ann"
    // with a game is drawn as "Ann | "; without one it stays "Ann" and no bar is left hanging.
    if (mPlayerNameLabel) {
        CGRect r = mPlayerNameLabel->frame();
        // Lines the name up with the left edge of the message below it.
        if (mChatMessageLabel) r.origin.x = mChatMessageLabel->frame().origin.x;
        r.size.width = sizeWithFont(player, mPlayerNameLabel->font()).width;
        mPlayerNameLabel->setFrame(r);
        mPlayerNameLabel->setText(player);
    }
    if (mGameNameLabel) {
        CGRect r = mGameNameLabel->frame();
        const float nameWidth = mPlayerNameLabel ? static_cast<float>(mPlayerNameLabel->frame().size.width) : 0.0f;
        if (mPlayerNameLabel) r.origin.x = CGRectGetMaxX(mPlayerNameLabel->frame());
        const float messageWidth = mChatMessageLabel ? static_cast<float>(mChatMessageLabel->frame().size.width) : 0.0f;
        // The two names share the message's width. With a message 220 wide and a name 80 wide the
        // game gets 140; a name 260 wide would give -40, which is raised to 0. The name's frame
        // must be set before this point.
        r.size.width = std::max(0.0f, messageWidth - nameWidth);
        mGameNameLabel->setFrame(r);
        mGameNameLabel->setText(game);
        // A game that opens reads as a link; one that does not, as plain text.
        mGameNameLabel->setTextColor(shouldGameNameLink(message) ? UIColor::colorWithRed(0.10f, 0.42f, 0.28f, 1.0f)
                                                                 : UIColor::colorWithRed(0.42f, 0.45f, 0.47f, 1.0f));
    }
    float bottom = 0;
    if (mChatMessageLabel) {
        CGRect r = mChatMessageLabel->frame();
        // The width is fixed and the height limit is far beyond any real message, so wrapping
        // alone decides the height.
        r.size.height = sizeWithFont(message->message(), mChatMessageLabel->font(), CGSizeMake(r.size.width, 1.0e7f),
                                     UILineBreakModeWordWrap)
                            .height;
        mChatMessageLabel->setFrame(r);
        mChatMessageLabel->setText(message->message());
        bottom = static_cast<float>(CGRectGetMaxY(r));
    }
    CGRect cell = frame();
    // A message ending at y 90 makes the cell 95 high; one ending at y 40 gives 45, which is
    // raised to the minimum of 59. Without a message label, bottom stays 0 and the minimum
    // applies.
    cell.size.height = std::max(bottom + 5, kMinimumHeight);
    setFrame(cell);
}

void OFChatRoomChatMessageCell::onClickedGameName() {
    // Past this check both mMessage and its user are known to exist, so they are used below
    // without further tests.
    if (!shouldGameNameLink(mMessage)) return;
    OFUser* user = mMessage->user();
    if (mMessage->doesLocalPlayerOwnGame()) {
        OFGameProfileController::showGameProfileWithClientApplicationId(user->lastPlayedGameId(), user);
        return;
    }
    // Pushing a screen needs the owner's navigation stack. A cell that was given no owner ignores
    // the tap.
    if (mMessage->playerCurrentGameIconUrl().empty() || !mOwner) return;
    UINavigationController* navigation = mOwner->navigationController();
    if (!navigation) return;
    // Through the loader: the game's description screen is there only where web pages are.
    UIViewController* description = OFControllerLoaderObjC::loader()->load(
        "ApplicationDescription",
        NSDictionary::dictionaryWithObject(NSString::stringWithString(user->lastPlayedGameId()), "appid"), nullptr);
    if (!description) return;
    // The loaded screen is known here only as a UIViewController, so the placement is passed by
    // selector, and only if the screen has that method.
    if (description->respondsToSelector(sel("setAppBannerPlacement:")))
        description->performSelector(sel("setAppBannerPlacement:"), NSArg(std::string(kGamePlacement)));
    navigation->pushViewController(description, true);
}

void OFChatRoomChatMessageCell::onClickedRivorName() {
    OFUser* user = mMessage ? mMessage->user() : nullptr;
    // Unlike the game name, this needs no link test: a user with an id is enough.
    if (user && !user->resourceId().empty()) OFProfileController::showProfileForUser(user);
}
