#pragma once
// The client's central class. There is one instance from
// initializeWithProductKey to shutdown; everything else reaches it through
// the class methods below. The sources are split by concern:
//   VuzoVedev.cpp                 start-up, shutdown, offline database, life cycle
//   VuzoVedev+AddOns.cpp          the add-on registry and its hooks
//   VuzoVedev+UserOptions.cpp     user defaults, local user, counts, location
//   VuzoVedev+UserStats.cpp       usage statistics and their timing
//   VuzoVedev+NSNotification.cpp  the client's notifications
//   VuzoVedev+Dashboard.cpp       the dashboard's state as screens read it, launchers
//   VuzoVedev+Presentation.cpp    opening and closing the dashboard, rotation, error screens
// Main thread only, unless a method says otherwise.
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSMutableSet.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFAddOn.h"
#include "OFReachability.h"
#include "OFSessionObserver.h"

class NSArray;
class NSBundle;
class NSDate;
class NSDictionary;
class NSNotification;
class NSData;
class OFChallengeDelegate;
class OFDelegatesContainer;
class OFNotificationDelegate;
class OFGameProfilePageInfo;
class OFInvocation;
class OFLocation;
class OFPoller;
class OFProvider;
class OFQueryStringWriter;
class OFSession;
class OFServerException;
class OFActionRequest;
class OFSettings;
class OFSettingsParser;
class OFUser;
class OFRequestHandle;
class UINavigationController;
class UIView;
class UIViewController;
class UIWindow;
class CLLocation;
class NSClass;

class VuzoVedev : public NSObject, public OFReachabilityObserver, public OFSessionObserver {
    NS_CLASS(VuzoVedev, NSObject)

    // --- version --------------------------------------------------------------
    static int versionNumber() { return 9202011; }
    static std::string releaseVersionString() { return "2.12.3"; }

    // --- start-up and shutdown ---------------------------------------------
    // Starts the client; a second call while it runs does nothing at all.
    static void initializeWithProductKey(const std::string& productKey, const std::string& secret,
                                         const std::string& displayName, NSDictionary* settings,
                                         OFDelegatesContainer* delegates);
    // Undoes the start-up; without one it returns at once.
    static void shutdown();
    static bool isInitialized() { return sharedInstance() != nullptr; }

    // Private: the instance (nullptr before start-up and after shutdown).
    static VuzoVedev* sharedInstance();
    static void createSharedInstance();
    static void destroySharedInstance();
    static OFProvider* provider();
    static OFSession* session();
    // The delegates the client was started with; nullptr before.
    static OFDelegatesContainer* delegates();
    // What the start-up settings set, for hosts that change them later (tests).
    static void setDelegates(OFDelegatesContainer* delegates);
    static void setProvider(OFProvider* provider);
    // The device and user sessions the client talks through (a test may give its own).
    static void setSession(OFSession* session);
    static void setNotificationPosition(int position);
    static void setApplicationDisplayName(const std::string& name);

    // Offline database: two connections to one file in Documents.
    static sqlite3* getOfflineDatabaseHandle();
    static sqlite3* getBootstrapOfflineDatabaseHandle();
    static void setupOfflineDatabase();
    static void teardownOfflineDatabase();
    // "rivor_offline_<client application id>", or "rivor_offline" while that id is "" or "0".
    static std::string offlineDatabaseFileName();

    // Poller controls, forwarded to the poller.
    static void setPollingFrequency(double seconds);
    static void setPollingToDefaultFrequency();
    static void stopPolling();
    static void forceImmediatePoll();
    static void clearPollingCacheForClassType(NSClass* resourceClass);
    // The activity poller (nullptr before start-up); tests hand one in.
    static OFPoller* poller();
    static void _setPoller(OFPoller* poller);

    static std::string mProductKey();
    static void setMProductKey(const std::string& key);
    static bool mUseSandboxPushNotificationServer();
    static void setMUseSandboxPushNotificationServer(bool value);
    static bool mForceUserCheckOnBootstrap();
    static void setMForceUserCheckOnBootstrap(bool value);
    static bool dashboardVisible();
    static void setDashboardVisible(bool value);
    static bool isTargetAndSystemVersionThreeOh();
    static bool isTargetAndSystemVersionFourOh();

    // Life cycle: the instance observes the application's notifications.
    void applicationWillResignActive(NSNotification* notification);
    void applicationDidBecomeActive(NSNotification* notification);
    void applicationDidEnterBackground(NSNotification* notification);
    void applicationWillEnterForeground(NSNotification* notification);
    // The class forms, for games that still call them: each only logs that it is deprecated.
    static void applicationWillResignActive();
    static void applicationDidBecomeActive();
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();

    static void applicationDidRegisterForRemoteNotificationsWithDeviceToken(NSData* deviceToken);
    static void applicationDidFailToRegisterForRemoteNotifications();

    // --- approval, login and bootstrap (VuzoVedev+Login.cpp) -----------------
    // Logs the player in through the session when the network is approved;
    // otherwise starts Game Center (declined) or asks for approval (never
    // asked). A call while a bootstrap runs is told that bootstrap's outcome.
    static void doBootstrapAsUserId(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void doBootstrapAsUserId(const std::string& userId, bool newUser, OFInvocation* onSuccess,
                                    OFInvocation* onFailure);
    static void doBootstrapAsNewUser(OFInvocation* onSuccess, OFInvocation* onFailure);
    static void loginWithUserId(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void addBootstrapInvocations(OFInvocation* onSuccess, OFInvocation* onFailure);
    static bool isBootstrapInProgress();
    static void abortBootstrap();
    static bool hasBootstrapCompleted();
    static void invalidateBootstrap();
    static void releaseGameCenter();
    static void initializeGameCenter();
    static bool isUsingGameCenter();
    void reachabilityChangedFrom(int oldStatus, int newStatus) override;
    static void presentUserRivorApprovalModalInvocation(OFInvocation* approved, OFInvocation* denied);
    static void userDidApproveRivor(bool approved, OFInvocation* accountSetupComplete = nullptr);
    static bool isApprovalScreenOpen();
    static void presentConfirmAccountModalInvocation(OFInvocation* onCompletion, bool useModalInDashboard);
    // The account confirmation has closed: a deferred logged-in delegate call runs now.
    static void dismissConfirmAccountFlow();
    static bool isConfirmAccountFlowActive();
    static void loginGameCenterCheck();
    static void loginShowNotifications();
    static void loginWasAborted(bool sslFailure);
    static void showSSLNotification();
    static void launchLoginFlowAndShowDashboard(bool showDashboard, OFActionRequest* request);
    static void launchLoginFlowForRequest(bool dashboardOpen, OFActionRequest* request);
    static bool isSuccessfullyBootstrapped();
    // What a successful bootstrap sets (and tests that stand in for one).
    static void setSuccessfullyBootstrapped(bool value);
    static bool isOnline();
    // Whether the client has a server to ask: the bundle names one, or the
    // provider in use was made for one. Without, it is offline for good.
    static bool hasServer();
    // Remote notifications: a challenge's id, or "" when the payload carries none.
    static std::string getChallengeIdIfExist(NSDictionary* payload);
    static bool respondToApplicationLaunchOptions(NSDictionary* launchOptions);
    static bool applicationDidReceiveRemoteNotification(NSDictionary* payload);

    // The screens this flow opens ("UserRivorApproval", "DoBootstrap"): the
    // screens' library installs its own when it starts. A client without it
    // (the core's own tests) has these defaults: the approval is recorded for
    // the game to answer (userDidApproveRivor); the account confirmation logs
    // the stored player in (or a new one) and then closes.
    struct LoginScreens {
        std::function<void(OFInvocation* approved, OFInvocation* denied)> approval;
        std::function<void(OFInvocation* onCompletion)> confirmAccount;
    };
    static void setLoginScreens(LoginScreens screens);
    // The intro flow's container now shown (at most one; not retained), or
    // nullptr. The container registers and clears itself.
    static UIViewController* activeIntroNavigationController();
    static void setActiveIntroNavigationController(UIViewController* controller);
    // What sends the offline store's pending data after a login (the offline
    // store's own sending unless a test puts another here).
    static void setPendingDataSender(std::function<void(const std::string& userId)> sender);

    // Session observer.
    void sessionDidLoginUser(OFSession*, OFUser* user, OFUser* previousUser) override;
    void sessionFailureWithException(OFSession*, OFServerException* exception) override;
    void sessionDidLogoutUser(OFSession*, OFUser* user) override;

    // --- dashboard ----------------------------------------------------------
    static NSBundle* getResourceBundle();
    static int getDashboardOrientation();
    static void setDashboardOrientation(int orientation);
    static bool isLargeScreen();
    // Always on a large screen, else in dashboard orientations 3 and 4.
    static bool isInLandscapeMode();
    // Large screen: (3, 3, 640, 480); else the main screen's bounds, width
    // and height exchanged in landscape.
    static CGRect getDashboardBounds();
    static bool isInLandscapeModeOniPad();
    // Whether the tabbed dashboard is the root's content. Hosts without a
    // dashboard (tests of screens on their own) may say what these answer
    // while no dashboard is open; an open dashboard always answers itself.
    static bool isDashboardHubOpen();
    static void setDashboardHubOpen(bool open);
    // The root's modal when it is a navigation stack, else the content when
    // it is one, else the selected tab's stack.
    static UINavigationController* getActiveNavigationController();
    static void setActiveNavigationController(UINavigationController* controller);
    // The content's view, else the root's view, else the key window.
    static UIView* getTopLevelView();
    static void setTopLevelView(UIView* view);
    // A picture for a module (http or https only): the success invocation
    // gets the UIImage, the failure invocation nothing; the handle cancels it.
    static OFRequestHandle* getImageFromUrl(const std::string& url, const NSClass* module, OFInvocation* onSuccess,
                                            OFInvocation* onFailure);
    // The window banners go to: the presentation window of the settings, else
    // the key window, else the first window on screen; nullptr when none.
    static UIWindow* getTopApplicationWindow();
    // The game's notification delegate, nullptr when none (or not started).
    static OFNotificationDelegate* getNotificationDelegate();
    // The game's brag delegate from the delegates container, nullptr when none.
    static NSObject* getBragDelegate();
    // The game's challenge delegate from the delegates container, nullptr
    // when none or when what it registered is not one.
    static OFChallengeDelegate* getChallengeDelegate();
    // The launch delegate while the dashboard is open, else the game's.
    static NSObject* getDelegate();

    // --- opening and closing the dashboard (VuzoVedev+Presentation.cpp) -------
    static void launchDashboard();
    static void launchDashboardWithDelegate(NSObject* delegate);
    static void launchDashboardWithDelegate(NSObject* delegate, const std::string& tabControllerName);
    static void launchDashboardWithDelegate(NSObject* delegate, const std::string& tabControllerName,
                                            UIViewController* controller);
    // Entries are controllers or the names of screens; text after a
    // leaderboard list names the leaderboard whose high-score page follows.
    static void launchDashboardWithDelegate(NSObject* delegate, const std::string& tabControllerName,
                                            NSArray* controllers);
    // What the last launch asked for: the tab, then each entry (a screen's
    // name, or a controller's class name); the entries themselves follow.
    // Empty when nothing was launched since forgetLastLaunch.
    static std::vector<std::string> lastLaunchDescription();
    static void forgetLastLaunch();
    static NSArray* lastLaunchedControllers();
    static void presentRootControllerWithTabbedDashboard(const std::string& tabControllerName,
                                                         NSArray* pushControllers = nullptr);
    void _presentRootControllerWithTabbedDashboard();
    static bool tryCreateDashboardWithModal(UIViewController* controller);
    static void presentRootControllerWithModal(UIViewController* controller);
    static void presentModalOverlay(UIViewController* controller, bool opaque = true);
    static void dismissDashboard();
    static void dismissRootController();
    static void dismissRootControllerOrItsModal();
    // The end of the root's move-in or reveal.
    static void animationDidStop(bool finished);
    static void destroyDashboard();
    static void dashboardWillAppear();
    static void dashboardDidAppear();
    static void dashboardWillDisappear();
    static void dashboardDidDisappear();
    static UIViewController* getRootController();
    static bool isShowingFullScreen();
    static void switchToOnlineDashboard();
    static void switchToOfflineDashboard();
    // A request found the server out of reach while the player was online:
    // the client counts as offline, the dashboard goes to its offline state,
    // and the server is asked now and then until it answers, when the player
    // is logged in again and the dashboard comes back online.
    static void serverOutOfReach();
    // Pops every tab but the selected one to its root, reloading a list found
    // there, and refreshes each framed stack's player banner.
    static void reloadInactiveTabBars();
    static bool isDashboardInOnlineMode();
    // The tag of the shade behind an opaque overlay on a small screen.
    static constexpr int kOverlayShadeTag = 489;

    // --- orientation ------------------------------------------------------------
    void _rotateDashboardFromOrientation(int from, int to);
    static void transformView(UIView* view, int orientation);
    static void transformViewToDashboardOrientation(UIView* view);
    static bool shouldAutorotateToInterfaceOrientation(int orientation, const int* supported, int count);
    // Snapping turns the large screen's dashboard at once.
    static void setSnapDashboardRotation(bool snap);

    // --- error screens (only while the dashboard shows full screen) ------------
    static void displayErrorMessage(const std::string& message);
    static void displayErrorMessageAndOfflineButton(const std::string& message);
    static void displayUpgradeRequiredErrorMessage(const NSData* reply);
    static void displayServerMaintenanceNotice(const NSData* html);
    // One error screen per stack: a second while one shows or waits is dropped.
    static void displayErrorMessage(UIViewController* controller, UINavigationController* navController);
    void _delayedPushErrorScreen();
    static bool isShowingErrorScreenInNavController(UINavigationController* navController);
    static void allowErrorScreens(bool allow);
    static bool areErrorScreensAllowed();
    // The "error_message" of an upgrade-required reply (XML) with each "%@"
    // replaced by the game's display name; any other '%' stays as written,
    // since the text comes from the network. "" when the reply has none.
    static std::string upgradeRequiredMessage(const NSData* reply);
    // Launchers: the dashboard opened on a tab with screens named by text
    // (a leaderboard id after "Leaderboard" opens its high-score page), or a
    // page through the controller loader.
    static void launchDashboardWithHighscorePage(const std::string& leaderboardId);
    static void launchDashboardWithListLeaderboardsPage();
    static void launchDashboardWithAchievementsPage();
    static void launchDashboardWithWhosPlayingPage();
    static void launchDashboardWithChallengesPage();
    // The running game's forum topics; refused with an alert when
    // user-generated content is not allowed.
    static void launchDashboardWithForumsPage();
    // The chat room types, global rooms only; refused with an alert when
    // user-generated content is not allowed.
    static void launchDashboardWithListGlobalChatRoomsPage();
    // "MyRivor" with a new conversation with the user, its message box
    // holding the text; refused with an alert when user-generated content is
    // not allowed.
    static void launchDashboardWithIMToUser(OFUser* user, const std::string& initialText);
    static void launchDashboardWithFindFriendsPage();
    // "Choose Account" on "MyRivor": the device's other accounts to switch to.
    static void launchDashboardWithSwitchUserPage();
    static void launchDashboardWithInvitePage();
    static void launchDashboardWithSpecificInvite(const std::string& inviteId);
    static void launchDashboardWithMoreGamesPage();
    // The "GameDiscovery" tab with the game's store description pushed.
    static void launchDashboardWithiPurchasePage(const std::string& clientApplicationId);
    // The social post on "GameProfile" with the fixed text, the message being
    // answered, the game's named image (the game's icon when the name is
    // empty) and the linked URL; a sent post closes the dashboard.
    static void launchDashboardWithSocialNotificationWithPrepopulatedText(const std::string& text,
                                                                          const std::string& originalMessage,
                                                                          const std::string& imageName,
                                                                          const std::string& linkedUrl);

    // --- add-ons ------------------------------------------------------------
    // In registration order (not owned). No add-on is registered in this
    // program, so every hook returns at once and the push hook answers NO.
    static void registerAddOn(OFAddOn* addOn);
    static void unregisterAddOn(OFAddOn* addOn);
    static void preInitializeAddOns(NSDictionary* settings);
    static void initializeAddOns(NSDictionary* settings);
    static void shutdownAddOns();
    static void setDefaultAddOnSettings(OFSettings* settings);
    static void loadAddOnSettings(OFSettings* settings, OFSettingsParser* parser);
    static bool allowAddOnsToRespondToPushNotification(NSDictionary* notification, bool duringApplicationLaunch);
    static void notifyAddOnsUserLoggedIn();
    static void notifyAddOnsUserLoggedInPostIntro();
    static void notifyAddOnsOfflineUserLoggedInPostIntro();
    static void notifyAddOnsUserLoggedOut();

    // --- user options (user defaults) ----------------------------------------
    static void initializeUserOptions();
    static void initializeSettings();
    static bool shouldAutomaticallyPromptLogin();
    static void setDontAutomaticallyPromptLogin();
    static bool hasUserApprovedRivor();
    static bool hasUserSetRivorAccess();
    static void setUserApprovedRivor();
    static void setUserDeniedRivor();
    static void _resetHasUserSetRivorAccess();
    // As the developer's setting "VuzoVedevSettingDisableUserGeneratedContent" would (tests).
    static void _setDeveloperDisabledUserGeneratedContent(bool disabled);
    static bool shouldWarnOnIncompleteDelegates() { return false; }
    static void setShouldWarnOnIncompleteDelegates(bool value);
    static OFUser* localUser();
    // What the defaults hold, read afresh: nullptr when missing or unreadable.
    static OFUser* storedLocalUser();
    static OFGameProfilePageInfo* storedLocalGameProfileInfo();
    static void setLocalUser(OFUser* user);
    static OFGameProfilePageInfo* localGameProfileInfo();
    static void setLocalGameProfileInfo(OFGameProfilePageInfo* info);
    static std::string lastLoggedInUserId();
    static std::string lastLoggedInUserName();
    static std::string lastLoggedInUserProfilePictureUrl();
    static bool lastLoggedInUserUsesFacebookProfilePicture();
    static void loggedInUserChangedNameTo(const std::string& name);
    static bool lastLoggedInUserHasSetName();
    static void setLoggedInUserHasSetName(bool value);
    static bool lastLoggedInUserHadFriendsOnBootup();
    static void setLoggedInUserHadFriendsOnBootup(bool value);
    static bool loggedInUserSharesOnlineStatus();
    static void setLoggedInUserSharesOnlineStatus(bool value);
    static bool loggedInUserHasNonDeviceCredential();
    static void setLoggedInUserHasNonDeviceCredential(bool value);
    static bool loggedInUserHasHttpBasicCredential();
    static void setLoggedInUserHasHttpBasicCredential(bool value);
    static bool loggedInUserHasFbconnectCredential();
    static void setLoggedInUserHasFbconnectCredential(bool value);
    static bool loggedInUserHasTwitterCredential();
    static void setLoggedInUserHasTwitterCredential(bool value);
    static bool loggedInUserIsNewUser();
    static void setLoggedInUserIsNewUser(bool value);
    static std::string clientApplicationId();
    static void setClientApplicationId(const std::string& id);
    static std::string initialDashboardScreen();
    static void setInitialDashboardScreen(const std::string& screen);
    static NSObject* initialDashboardModalContentURL();
    static void setInitialDashboardModalContentURL(NSObject* url);
    static std::string clientApplicationIconUrl();
    static void setClientApplicationIconUrl(const std::string& url);
    static bool appHasAchievements();
    static bool appHasChallenges();
    static bool appHasLeaderboards();
    static bool appHasFeaturedApplication();

    static long unviewedChallengesCount();
    static void setUnviewedChallengesCount(long count);
    static long pendingFriendsCount();
    static void setPendingFriendsCount(long count);
    static long unreadIMCount();
    static void setUnreadIMCount(long count);
    static long unreadPostCount();
    static void setUnreadPostCount(long count);
    static long unreadInviteCount();
    static void setUnreadInviteCount(long count);
    static void setUnreadIMCount(long im, long post, long invite);
    static long unreadAccouncementCount();
    static void setUnreadAnnouncementCount(long count);
    static long unreadInboxTotal();
    static std::string nowPlayingBadge();
    static std::string myRivorBadge();
    static void updateApplicationBadge();

    static bool userHasRememberedChoiceForNotifications();
    static void setUserHasRememberedChoiceForNotifications(bool value);
    static bool userAllowsNotifications();
    static void setUserAllowsNotifications(bool value);
    static long userDistanceUnit();
    static void setUserDistanceUnit(long unit);
    // A date far in the past when none was stored (and then stored).
    static NSDate* lastAnnouncementDateForLocalUser();
    static void setLastAnnouncementDateForLocalUser(NSDate* date);
    static NSObject* suggestionsForumId();
    static void setSuggestionsForumId(NSObject* forumId);
    static bool doneWithGetTheMost();
    static void setDoneWithGetTheMost(bool value);
    static bool isDisabled();
    static void setDisabled(bool value);
    static bool isSynchedWithGameCenterAchievements();
    static void setSynchWithGameCenterAchievements(bool value);
    static bool isSynchedWithGameCenterLeaderboards();
    static void setSynchWithGameCenterLeaderboards(bool value);
    static long getPollingFrequencyDefault();
    static void storePollingFrequencyDefault(long seconds);
    static long getPollingFrequencyInChat();
    static void storePollingFrequencyInChat(long seconds);

    static std::string applicationDisplayName();
    static std::string applicationShortDisplayName();
    static bool developerAllowsUserGeneratedContent();
    static bool allowUserGeneratedContent();
    static bool allowLocationServices();
    static int notificationPosition();
    static bool invertNotifications();
    static CLLocation* getUserLocation();
    static void setUserLocation(OFLocation* location);
    static void startLocationManagerIfAllowed();
    // SHA-1 of "OFGSDI.<client application id>.<device identifier>", kept
    // once made. The id is the one the bundle's settings name
    // ("client-application-id"), else the one the server gave; "" while
    // neither is known, and then no identifier is sent: one made over no id
    // would be the same for every game on the device.
    static std::string gameSpecificDeviceIdentifier();
    // Forgets the kept identifier (tests).
    static void resetGameSpecificDeviceIdentifier();

    // --- usage statistics ----------------------------------------------------
    static void intiailizeUserStats();
    static void shutdownUserStats() {}
    static void sessionActive();
    static void sessionNotActive();
    static void saveSessionDuration();
    static void dashboardLaunched();
    static void dashboardClosed();
    static double sessionPlayTime();
    static void resetUserStats();
    static void getUserStatsParams(OFQueryStringWriter* params);
    static std::string statUserKeyName(const std::string& statName);
    static void setUserStatValue(const std::string& statName, long value);
    static long getUserStatValue(const std::string& statName);
    static long numberOfGameSessions();
    static void setNumberOfGameSessions(long value);
    static void incrementNumberOfGameSessions();
    static long numberOfOnlineGameSessions();
    static void setNumberOfOnlineGameSessions(long value);
    static void incrementNumberOfOnlineGameSessions();
    static long totalGameSessionsDuration();
    static void setTotalGameSessionsDuration(long value);
    static void incrementTotalGameSessionsDurationBy(long seconds);
    static long numberOfDashboardLaunches();
    static void setNumberOfDashboardLaunches(long value);
    static void incrementNumberOfDashboardLaunches();
    static long totalDashboardDuration();
    static void setTotalDashboardDuration(long value);
    static void incrementTotalDashboardDurationBy(long seconds);
    // Clears the process-wide timing state (tests start each case fresh).
    static void resetUserStatsTiming();

    // --- notifications (posted on the main thread; a poster elsewhere waits) ---
    static void postUserChangedNotificationFromUser(OFUser* previous, OFUser* current);
    static void postUnviewedChallengeCountChangedTo(unsigned long count);
    static void postPendingFriendsCountChangedTo(unsigned long count);
    static void postAddFriend(OFUser* user);
    static void postRemoveFriend(OFUser* user);
    static void postUnreadAnnouncementCountChangedTo(unsigned long count);
    static void postUnreadInboxCountChangedTo(unsigned long count);
    static void postUnreadIMCountChangedTo(unsigned long count);
    static void postUnreadPostCountChangedTo(unsigned long count);
    static void postUnreadInviteCountChangedTo(unsigned long count);
    static void postDashboardOrientationChangedTo(int newOrientation, int oldOrientation);
    static void postDashboardWillAppear();
    static void postDashboardWillDisappear();
    static void postBootstrapBegan(const std::string* userId);
    static void postBootstrapSucceeded();
    static void postBootstrapFailed();
    static void postUserCreated();
    static void postExistingUserLoggedIn();
    static void postXPUserSessionCompleted(bool success);
    static void postParentalControlsChanged();
    static void postAnnouncementRead();
    static void postApprovalScreenDidAppear();
    static void postApprovalScreenDidDisappear();
    static void postFriendPresenceChanged(OFUser* user, NSObject* presence);

    ~VuzoVedev() override;

private:
    static void runStartup(const std::string& productKey, const std::string& secret, const std::string& displayName,
                           NSDictionary* settings, OFDelegatesContainer* delegates);

    Ref<OFDelegatesContainer> mDelegatesContainer;
    bool mIsDashboardDismissing = false;
    Ref<UIViewController> mOFRootController;
    Ref<UIViewController> mQueuedRootModal;
    bool mIsQueuedModalAnOverlay = false;
    bool mIsShowingOverlayModal = false;
    NSObject* mLaunchDelegate = nullptr;  // not retained
    int mPreviousOrientation = 1;
    bool mPreviousStatusBarHidden = false;
    bool mIsErrorPending = false;
    Ref<UIViewController> mPendingErrorScreen;
    Ref<UINavigationController> mPendingErrorNavController;
    Ref<UIWindow> mPresentationWindow;
    std::string mDisplayName;
    std::string mShortDisplayName;
    Ref<OFProvider> mProvider;
    Ref<OFSession> mSession;
    Ref<OFPoller> mPoller;
    int mDashboardOrientation = 1;
    int mNotificationPosition = 0;
    double mPollingFrequencyBeforeResigningActive = 0;
    sqlite3* mOfflineDatabaseHandle = nullptr;
    sqlite3* mBootstrapOfflineDatabaseHandle = nullptr;
    bool mPushNotificationsEnabled = false;
    bool mRequireOnlineStatus = false;
    Ref<NSMutableSet> mBootstrapSuccessInvocations;
    Ref<NSMutableSet> mBootstrapFailureInvocations;
    bool mSuccessfullyBootstrapped = false;
    bool mAllowErrorScreens = false;
    Ref<OFLocation> mLocation;
    // The bootstrap sets the player on its own thread while screens read it
    // on the main thread.
    std::mutex mLocalUserLock;
    Ref<OFUser> mCachedLocalUser;
    std::string mProductKey_;
    bool mIsUsingGameCenter = false;
    bool mForceUserCheckOnBootstrap_ = false;
    bool mSnapDashboardRotation = false;
    bool mUseSandboxPushNotificationServer_ = false;
    bool mDeveloperDisabledUGC = false;
    bool mDeveloperDisabledLocationServices = false;
    bool appNeedsGetLocationOnForeground = false;
    bool mDashboardVisable = false;
    bool mIsDashboardInOnlineMode = false;
    bool mApprovalScreenOpen = false;
    bool mIsConfirmAccountFlowActive = false;
    bool mHasDeferredLoginDelegate = false;
    std::atomic<bool> mIsBootstrapInProgress{false};
    void _invokeLoggedInDelegate();
};
