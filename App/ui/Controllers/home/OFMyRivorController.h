#pragma once
// The player's home tab ("MyRivor"): the player banner, buttons to the
// player's friends, games, inbox, settings and help, and two badges (pending
// friend requests, unread inbox items) whose sum the tab itself shows. The
// inbox needs user-generated content: without it its row is left out and
// the rows under it move up.
#include <string>

#include "Foundation/Ref.h"
#include "OFBannerProvider.h"
#include "OFViewController.h"
#include "UIKit/UIGeometry.h"

class NSNotification;
class OFBadgeView;
class UIView;

class OFMyRivorController : public OFViewController, public OFBannerProvider {
    NS_CLASS(OFMyRivorController, OFViewController)

    ~OFMyRivorController() override;

    OFBadgeView* friendsBadge() const { return mFriendsBadge; }
    OFBadgeView* inboxBadge() const { return mInboxBadge; }
    UIView* friendsPlayingThisGame() const { return mFriendsPlayingThisGame; }
    UIView* inboxContainer() const { return mInboxContainer; }
    UIView* settingsContainer() const { return mSettingsContainer; }
    UIView* helpContainer() const { return mHelpContainer; }

    void awakeFromNib() override;
    void viewWillAppear(bool animated) override;

    // --- the banner ------------------------------------------------------------
    bool isBannerAvailableNow() override { return true; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    OFResource* getBannerResource() override;
    void onBannerClicked() override;

    // --- the layout's buttons ----------------------------------------------------
    void onMyFriends();
    void onMessageCenter();
    void onSettings();
    void onHelp();
    void onMyGames();

    void _pendingFriendsChanged(NSNotification* notification);
    void _inboxCountChanged(NSNotification* notification);

private:
    void pushNamed(const std::string& name);
    void refreshTabBadge();

    Ref<OFBadgeView> mFriendsBadge;
    Ref<OFBadgeView> mInboxBadge;
    Ref<UIView> mFriendsPlayingThisGame;
    Ref<UIView> mInboxContainer;
    Ref<UIView> mSettingsContainer;
    Ref<UIView> mHelpContainer;
    CGRect mOriginalSettingsFrame = CGRectZero;
    CGRect mOriginalHelpFrame = CGRectZero;
    bool mObserving = false;
};
