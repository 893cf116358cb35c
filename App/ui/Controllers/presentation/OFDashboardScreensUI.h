/*
 * Declares the overrides through which client code that knows only the OFDashboardScreens
 * interface drives the concrete screens. Parameters and results stay base types or client types,
 * so a caller needs no header of a concrete screen, and the implementation checks at run time what
 * it was given. The class adds no fields, which lets one shared instance serve all callers.
 */
#pragma once
// The dashboard's screens as the client's presentation code reaches them:
// the root, the tabbed dashboard and the error screens.
#include "OFDashboardScreens.h"

class OFDashboardScreensUI : public OFDashboardScreens {
public:
    // Puts the one instance in place (also done when the library loads) and
    // makes this library's approval screen the client's prompt.
    static void install();

    // These calls expect the root controller. Given another kind they do nothing or return null,
    // except modalController, which then asks the controller for its own modal.
    void showController(UIViewController* root, UIViewController* controller) override;
    void hideController(UIViewController* root) override;
    void setTransitions(UIViewController* root, const std::string& in, const std::string& out) override;
    void cleanupSubviews(UIViewController* root) override;
    UIViewController* contentController(UIViewController* root) override;
    UIViewController* modalController(UIViewController* root) override;
    UIView* bgDropShadow(UIViewController* root) override;

    bool isTabbedDashboard(UIViewController* controller) override;
    // defaultTab, offlineTab, showTab and showTabAtRoot load the dashboard's view as a side
    // effect; selectedNavigationController does not.
    std::string defaultTab(UIViewController* dashboard) override;
    std::string offlineTab(UIViewController* dashboard) override;
    UINavigationController* showTab(UIViewController* dashboard, const std::string& name) override;
    UINavigationController* selectedNavigationController(UIViewController* dashboard) override;
    void setOnlineMode(UIViewController* dashboard) override;
    void setOfflineMode(UIViewController* dashboard) override;
    void showTabAtRoot(UIViewController* dashboard, const std::string& name) override;
    void refreshGameProfile(UIViewController* dashboard) override;
    void reloadInactiveTabs(UIViewController* dashboard) override;
    void prepareGameProfilePush(UINavigationController* nav, UIViewController* controller) override;
    void showGameProfile(const std::string& clientApplicationId) override;

    // Builds the screen without showing it: the caller has to push or present what it gets.
    UIViewController* newConversation(OFUser* user, const std::string& initialText) override;
    UIViewController* socialPost(const std::string& text, const std::string& originalMessage,
                                 const std::string& imageName, const std::string& linkedUrl,
                                 const std::string& gameIconUrl) override;
    // The bool of these three calls tells whether a screen was made and handed on for presenting,
    // not whether the player finished the flow.
    bool openInviteFlowAsModal(const std::string& inviteIdentifier) override;
    bool openSendChallengeModal(const std::string& definitionId, const std::string& text, NSData* data) override;
    bool openChallengeCompletedModal(OFChallengeToUser* record, NSData* resultData,
                                     const std::string& reChallengeDescription) override;
    void showWaitingWebApproval(UIViewController* introContainer) override;
    UIViewController* deadEndError(const std::string& message, bool withOfflineButton) override;
    UIViewController* maintenanceNotice(const NSData* html) override;
    bool isErrorScreen(UIViewController* controller) override;
};
