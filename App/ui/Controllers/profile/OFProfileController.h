#pragma once
// One player's page ("Profile"): the player banner on top, how many friends
// and games the player has (each a way to the list), and for another player
// the actions: follow or stop following, an instant message, an abuse
// report. Opened in the context of the player shown, or by a user id.
#include <string>

#include "Foundation/Ref.h"
#include "OFBannerProvider.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFResource.h"
#include "OFUser.h"
#include "OFViewController.h"

class NSDictionary;
class UIButton;
class UILabel;
class UINavigationController;

class OFProfileController : public OFViewController, public OFBannerProvider {
    NS_CLASS(OFProfileController, OFViewController)

    ~OFProfileController() override;

    // Pushes the player's page on the open dashboard; nothing without one,
    // or when that page is already on screen.
    static void showProfileForUser(OFUser* user);
    // nullptr when the stack already shows this player's page.
    static OFProfileController* getProfileControllerForUser(OFUser* user, UINavigationController* nav);
    // Looks the player up on the server first.
    static void showProfileForUserId(const std::string& userId);
    static void showProfileForPaginatedSeries(NSObject* series);
    static void failedToLoadUser();

    // "user_id" and "user_name" from the loader's parameters.
    void customLoader(NSObject* params);

    // --- the banner -------------------------------------------------------------
    bool isBannerAvailableNow() override { return getUser() != nullptr; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    OFResource* getBannerResource() override;
    void onBannerClicked() override {}
    void bannerProfilePictureTouched();

    // --- screen -----------------------------------------------------------------
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void refreshTitle();
    OFUser* getUser() const;

    // --- the layout's actions ---------------------------------------------------
    void onFriendsClicked();
    void onGamesClicked();
    void onToggleFollowing();
    void onInstantMessage();
    void onFlag();

    // --- replies ----------------------------------------------------------------
    void _getUserSuccess(NSObject* series);
    void _profileDownloadSucceeded(NSObject* series);
    void _requestFailed();
    void onFollowChangedState();
    void _conversationStarted(NSObject* series);
    void _conversationError();

    // --- state ------------------------------------------------------------------
    OFPaginatedSeriesHeader* friendsInfo() const { return mFriendsInfo; }
    OFPaginatedSeriesHeader* gamesInfo() const { return mGamesInfo; }
    OFResource* reportUserForumPost() const { return mReportUserForumPost; }
    void setReportUserForumPost(OFResource* post) { mReportUserForumPost = post; }
    UIViewController* forumThreadView() const { return mForumThreadView; }
    void setForumThreadView(UIViewController* view) { mForumThreadView = view; }
    const std::string& userIdOverride() const { return mUserIdOverride; }
    UILabel* friendsSubtextLabel() const { return mFriendsSubtextLabel; }
    UILabel* gamesSubtextLabel() const { return mGamesSubtextLabel; }
    UIView* actionPanelView() const { return mActionPanelView; }
    UIButton* imButton() const { return mImButton; }
    UIButton* toggleFriendButton() const { return mToggleFriendButton; }

    // The two count lines as the page writes them.
    static std::string friendsText(const std::string& name, bool own, int count);
    static std::string gamesText(const std::string& name, bool own, int count);

private:
    bool isOwnProfile() const;
    int friendsCount() const;
    int gamesCount() const;
    void _updateFriendButtonState(bool followed);
    void showLoadingProfile();
    void loadProfile();

    Ref<OFPaginatedSeriesHeader> mFriendsInfo;
    Ref<OFPaginatedSeriesHeader> mGamesInfo;
    Ref<OFResource> mReportUserForumPost;
    Ref<UIViewController> mForumThreadView;
    Ref<UILabel> mFriendsSubtextLabel;
    Ref<UILabel> mGamesSubtextLabel;
    Ref<UIView> mActionPanelView;
    Ref<UIButton> mImButton;
    Ref<UIButton> mToggleFriendButton;
    Ref<OFUser> mUserOverride;
    std::string mUserIdOverride;
    std::string mUserNameOverride;
    bool mLoading = false;
};
