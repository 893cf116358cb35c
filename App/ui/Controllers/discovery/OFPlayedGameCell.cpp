/*
 * Turns a played game into a table row with icon, name, friend count and up to two gamer scores.
 * Binding first hides the optional parts, then shows those that the game's stats call for, so
 * nothing is left over from a game bound earlier. It also copies the application id and store
 * address, which the two shopping cart actions use later without the resource. One action pushes a
 * description page inside the program; the other hands a web address to the system.
 */
#include "OFPlayedGameCell.h"

#include <algorithm>
#include <cctype>

#include "Foundation/NSString.h"
#include "OFApplicationDescriptionController.h"
#include "OFImageLoader.h"
#include "OFPlayedGame.h"
#include "OFTableControllerHelper.h"
#include "OFUserGameStat.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFPlayedGameCell, OFTableCellHelper,
    cls.field("nameLabel", &OFPlayedGameCell::mNameLabel);
    cls.field("friendsWithAppLabel", &OFPlayedGameCell::mFriendsWithAppLabel);
    cls.field("iconView", &OFPlayedGameCell::mIconView);
    cls.field("firstStatView", &OFPlayedGameCell::mFirstStatView);
    cls.field("secondStatView", &OFPlayedGameCell::mSecondStatView);
    cls.field("firstGamerScoreLabel", &OFPlayedGameCell::mFirstGamerScoreLabel);
    cls.field("secondGamerScoreLabel", &OFPlayedGameCell::mSecondGamerScoreLabel);
    cls.field("firstGamerScoreIcon", &OFPlayedGameCell::mFirstGamerScoreIcon);
    cls.field("secondGamerScoreIcon", &OFPlayedGameCell::mSecondGamerScoreIcon);
    cls.field("firstFavoritedIcon", &OFPlayedGameCell::mFirstFavoritedIcon);
    cls.field("secondFavoritedIcon", &OFPlayedGameCell::mSecondFavoritedIcon);
    cls.field("comparisonDividerIcon", &OFPlayedGameCell::mComparisonDividerIcon);
    cls.field("shoppingCartButton", &OFPlayedGameCell::mShoppingCartButton);
    cls.field("miniScreenshotOneView", &OFPlayedGameCell::mMiniScreenshotOneView);
    cls.field("miniScreenshotTwoView", &OFPlayedGameCell::mMiniScreenshotTwoView);
    cls.method("showIPurchasePage", &OFPlayedGameCell::showIPurchasePage);
    cls.method("showAppStorePage", &OFPlayedGameCell::showAppStorePage);
)

namespace {
// These helpers accept null, because a layout need not supply each of the views.
void hidePlayedGameView(UIView* view, bool hidden = true) {
    if (view) view->setHidden(hidden);
}
void setPlayedGameLabelText(UILabel* label, const std::string& text) {
    if (label) label->setText(text);
}
void setIcon(UIImageView* view, const char* name) {
    if (view) view->setImage(OFImageLoader::loadImage(name));
}
// Store addresses come from the server: only web addresses leave the program.
bool isPlayedGameWebAddress(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}
}  // namespace

OFPlayedGameCell::~OFPlayedGameCell() = default;

void OFPlayedGameCell::onResourceChanged(NSObject* resource) {
    auto* game = dynamic_cast<OFPlayedGame*>(resource);
    // A resource of another type leaves the row and the stored id and address untouched.
    if (!game) return;
    mClientApplicationId = game->clientApplicationId();
    mAppStoreUrl = game->iTunesAppStoreUrl();
    setPlayedGameLabelText(mNameLabel, game->name());
    const int friends = game->friendsWithApp();
    if (friends != 0) {
        setPlayedGameLabelText(mFriendsWithAppLabel, NSFormat("%d %s this game", friends, friends == 1 ? "friend has" : "friends have"));
        hidePlayedGameView(mFriendsWithAppLabel, false);
    } else {
        hidePlayedGameView(mFriendsWithAppLabel);
    }
    if (mIconView) {
        mIconView->setDefaultImage(OFImageLoader::loadImage("OFDefaultApplicationIcon.png"));
        mIconView->setImageUrl(game->iconUrl());
    }

    // Start with these parts hidden; the branches below only switch on what applies. A game
    // without stats therefore keeps no score column, star, divider or cart.
    for (UIView* v : std::initializer_list<UIView*>{mFirstStatView, mSecondStatView, mShoppingCartButton,
                                                    mFirstFavoritedIcon, mSecondFavoritedIcon, mComparisonDividerIcon})
        hidePlayedGameView(v);

    bool cart = false;
    NSMutableArray* stats = game->userGameStats();
    if (stats && stats->count() > 0) {
        auto* a = dynamic_cast<OFUserGameStat*>(stats->objectAtIndex(0));
        auto* b = stats->count() > 1 ? dynamic_cast<OFUserGameStat*>(stats->objectAtIndex(1)) : nullptr;
        setIcon(mFirstGamerScoreIcon, "OFTableRivorPoints.png");
        setIcon(mSecondGamerScoreIcon, "OFTableRivorPoints.png");
        hidePlayedGameView(mFirstStatView, false);
        const std::string local = VuzoVedev::lastLoggedInUserId();
        // Sorts the first two stats into l, the local player, and o, the other one. With [friend,
        // local], a does not match, so l = b and o = a; with [local, friend], l = a and o = b. A
        // lone friend's stat gives l = null and o = a. When a is not local, b is taken without
        // comparing its id, so the pair is expected to include the local player.
        OFUserGameStat* l = (a && a->userId() == local) ? a : b;
        OFUserGameStat* o = l == a ? b : a;
        if (!o || !l) {
            // One column, whoever it belongs to.
            OFUserGameStat* only = l ? l : o;
            if (only) {
                setPlayedGameLabelText(mFirstGamerScoreLabel,
                                       NSFormat("%u", static_cast<unsigned>(only->userGamerScore())));
                hidePlayedGameView(mFirstFavoritedIcon, !only->userFavoritedGame());
            }
        } else {
            // The cart replaces the local player's column only if that player lacks the game and
            // the game has an icon address.
            cart = !l->userHasGame() && !game->iconUrl().empty();
            hidePlayedGameView(mSecondStatView, cart);
            setPlayedGameLabelText(mFirstGamerScoreLabel, NSFormat("%u", static_cast<unsigned>(o->userGamerScore())));
            setPlayedGameLabelText(mSecondGamerScoreLabel, NSFormat("%u", static_cast<unsigned>(l->userGamerScore())));
            if (mComparisonDividerIcon) {
                // Sibling views added later would otherwise be drawn over the divider.
                if (UIView* parent = mComparisonDividerIcon->superview()) parent->bringSubviewToFront(mComparisonDividerIcon);
                hidePlayedGameView(mComparisonDividerIcon, false);
            }
            hidePlayedGameView(mFirstFavoritedIcon, !o->userFavoritedGame());
            hidePlayedGameView(mSecondFavoritedIcon, !l->userFavoritedGame());
            if (!cart) {
                // The winner's mark needs a strictly higher score: 250 against 100 marks the first
                // column, and a tie leaves both plain icons set above. With the cart shown there
                // is no second score to compare.
                const unsigned theirs = static_cast<unsigned>(o->userGamerScore());
                const unsigned mine = static_cast<unsigned>(l->userGamerScore());
                if (theirs > mine) setIcon(mFirstGamerScoreIcon, "OFTableRivorPointsWin.png");
                else if (mine > theirs) setIcon(mSecondGamerScoreIcon, "OFTableRivorPointsWin.png");
            }
        }
    }
    hidePlayedGameView(mMiniScreenshotOneView);
    hidePlayedGameView(mMiniScreenshotTwoView);
    CGRect frame = this->frame();
    // The height is fixed to match hasConstantHeight, whatever parts are visible.
    frame.size.height = kHeight;
    setFrame(frame);
    if (mShoppingCartButton) {
        hidePlayedGameView(mShoppingCartButton, !cart);
        mShoppingCartButton->setUserInteractionEnabled(cart);
    }
    // The arrow appears only on a row with neither scores nor cart whose game has an icon address.
    // The cart is tested separately because the layout may have no first stat view, in which case
    // statsShown is false even though stats exist.
    const bool statsShown = mFirstStatView && !mFirstStatView->isHidden();
    setAccessoryType(!cart && !statsShown && !game->iconUrl().empty() ? UITableViewCellAccessoryDisclosureIndicator
                                                                      : UITableViewCellAccessoryNone);
}

void OFPlayedGameCell::showIPurchasePage() {
    OFTableControllerHelper* owner = owningTable();
    // Without a table, a navigation stack or a bound id there is nowhere to go or nothing to show,
    // so the tap is ignored.
    if (!owner || !owner->navigationController() || mClientApplicationId.empty()) return;
    if (UIViewController* page =
            OFApplicationDescriptionController::applicationDescriptionForId(mClientApplicationId, "playedGameCell"))
        owner->navigationController()->pushViewController(page, true);
}

void OFPlayedGameCell::showAppStorePage() {
    if (!isPlayedGameWebAddress(mAppStoreUrl)) return;
    if (UIApplication* app = UIApplication::sharedApplication()) app->openURL(mAppStoreUrl);
}
