#pragma once
// What the client's presentation code needs of the dashboard's screens,
// which live in the screens' library: that library links this one, not the
// other way round, so it installs an implementation here when it starts
// (OFDashboardScreensUI). Without one the client opens no dashboard and
// logs why. Main thread only.
#include <string>

class NSData;
class OFChallengeToUser;
class OFLeaderboard;
class OFUser;
class UINavigationController;
class UIView;
class UIViewController;

class OFDashboardScreens {
public:
    virtual ~OFDashboardScreens() = default;

    // --- the root controller ("Root") ---------------------------------------
    // Moves the controller in with the root's transitions; the root reports
    // the end of every move-in and reveal to VuzoVedev::animationDidStop.
    virtual void showController(UIViewController* root, UIViewController* controller) = 0;
    virtual void hideController(UIViewController* root) = 0;
    // The transition subtypes of the move-in and of the reveal.
    virtual void setTransitions(UIViewController* root, const std::string& in, const std::string& out) = 0;
    virtual void cleanupSubviews(UIViewController* root) = 0;
    virtual UIViewController* contentController(UIViewController* root) = 0;
    // The modal shown by the root (inside the content on a large screen).
    virtual UIViewController* modalController(UIViewController* root) = 0;
    // The large screen's shadow around the dashboard, nullptr when none.
    virtual UIView* bgDropShadow(UIViewController* root) = 0;

    // --- the tabbed dashboard ("TabbedDashboard") ----------------------------
    virtual bool isTabbedDashboard(UIViewController* controller) = 0;
    virtual std::string defaultTab(UIViewController* dashboard) = 0;
    virtual std::string offlineTab(UIViewController* dashboard) = 0;
    // Selects the tab; answers its navigation stack, nullptr when the tab's
    // page is not one.
    virtual UINavigationController* showTab(UIViewController* dashboard, const std::string& name) = 0;
    virtual UINavigationController* selectedNavigationController(UIViewController* dashboard) = 0;
    virtual void setOnlineMode(UIViewController* dashboard) = 0;
    virtual void setOfflineMode(UIViewController* dashboard) = 0;
    // Selects the tab with its stack popped to the root.
    virtual void showTabAtRoot(UIViewController* dashboard, const std::string& name) = 0;
    // Asks the selected tab's top screen to rebuild itself when it is the game's page.
    virtual void refreshGameProfile(UIViewController* dashboard) = 0;
    virtual void reloadInactiveTabs(UIViewController* dashboard) = 0;

    // --- the game's page ("GameProfile") ------------------------------------------
    // A screen about to be pushed on the "GameProfile" tab: the stack's game
    // becomes the local game's stored profile and the screen is given it.
    virtual void prepareGameProfilePush(UINavigationController* nav, UIViewController* controller) = 0;
    // The game's page pushed on the open dashboard, or the dashboard opened with it.
    virtual void showGameProfile(const std::string& clientApplicationId) = 0;

    // --- the social post ("SendSocialNotification") ------------------------------
    // The post set up as the game's launcher asks (autoreleased): the game's
    // named image, else the game's icon by its URL; a sent post closes the
    // dashboard. nullptr when the screen cannot be made.
    virtual UIViewController* socialPost(const std::string& text, const std::string& originalMessage,
                                         const std::string& imageName, const std::string& linkedUrl,
                                         const std::string& gameIconUrl) {
        (void)text, (void)originalMessage, (void)imageName, (void)linkedUrl, (void)gameIconUrl;
        return nullptr;
    }

    // --- a conversation ("Conversation") --------------------------------------------
    // A new conversation with the user, started on the server when it shows,
    // its message box holding the text (autoreleased); nullptr when it cannot be made.
    virtual UIViewController* newConversation(OFUser* user, const std::string& initialText) {
        (void)user, (void)initialText;
        return nullptr;
    }

    // --- the invitation flow ("SelectInviteType") --------------------------------
    // Opens the flow for the invite definition (empty: the game's primary
    // one) as the dashboard's modal; false when the screen cannot be made.
    virtual bool openInviteFlowAsModal(const std::string& inviteIdentifier) {
        (void)inviteIdentifier;
        return false;
    }

    // --- the challenge screens ("SendChallenge", "CompletedChallengeHeader") --------
    // The send screen for a new challenge, titled "Challenge Friends", as the
    // dashboard's modal; false when it cannot be made.
    virtual bool openSendChallengeModal(const std::string& definitionId, const std::string& text, NSData* data) {
        (void)definitionId, (void)text, (void)data;
        return false;
    }
    // A finished challenge as the dashboard's modal: for a won multi-attempt
    // challenge the send screen titled "Challenge Result" that sends the
    // result back, else the result header as a screen by itself.
    virtual bool openChallengeCompletedModal(OFChallengeToUser* record, NSData* resultData,
                                             const std::string& reChallengeDescription) {
        (void)record, (void)resultData, (void)reChallengeDescription;
        return false;
    }
    // --- the intro flow ----------------------------------------------------------
    // The web approval at the root of the intro container's stack, loading out
    // of sight, is shown now (it shows itself once); anything else is left.
    virtual void showWaitingWebApproval(UIViewController* introContainer) { (void)introContainer; }

    // --- error screens -------------------------------------------------------
    // Autoreleased, nullptr when the screen cannot be made.
    virtual UIViewController* deadEndError(const std::string& message, bool withOfflineButton) = 0;
    virtual UIViewController* maintenanceNotice(const NSData* html) = 0;
    virtual bool isErrorScreen(UIViewController* controller) = 0;

    // Not owned; nullptr uninstalls.
    static void install(OFDashboardScreens* screens);
    static OFDashboardScreens* installed();
};
