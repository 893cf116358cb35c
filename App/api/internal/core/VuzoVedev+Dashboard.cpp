// The dashboard's state as the screens read it, and the launchers that open
// it on a named screen.
#include "Foundation/NSArray.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "OFControllerLoaderObjC.h"
#include "Foundation/Ref.h"
#include "OFDashboardScreens.h"
#include "OFGameProfilePageInfo.h"
#include "OFImageDownload.h"
#include "OFXmlElement.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {
// These three values are stand-alone state for a client without a root controller: the setters
// below store them, and the getters ignore them as soon as a root exists.
bool g_hubOpen = false;
Ref<UINavigationController> g_activeNavigationController;
Ref<UIView> g_topLevelView;
}  // namespace

// Orientations 3 and 4 count as landscape, as in UIKit's interface orientations. A large screen
// counts as landscape however it is held; isInLandscapeModeOniPad looks at the orientation alone.
bool VuzoVedev::isInLandscapeMode() {
    if (isLargeScreen()) return true;
    const int orientation = getDashboardOrientation();
    return orientation == 3 || orientation == 4;
}

CGRect VuzoVedev::getDashboardBounds() {
    // Large screens get a fixed 640 by 480 frame, whatever their own size or orientation.
    if (isLargeScreen()) return CGRectMake(3, 3, 640, 480);
    CGRect bounds = UIScreen::mainScreen()->bounds();
    // Bounds of 320 by 480 become 480 by 320 in landscape; the origin is left alone.
    if (isInLandscapeMode()) std::swap(bounds.size.width, bounds.size.height);
    return bounds;
}

bool VuzoVedev::isInLandscapeModeOniPad() {
    const int orientation = getDashboardOrientation();
    return orientation == 3 || orientation == 4;
}

namespace {
// Finds the controller shown inside the root, or null without a root or installed screens. A
// non-null result therefore proves that installed() is non-null too, and the callers rely on this
// when they use it unchecked.
UIViewController* openContent() {
    UIViewController* root = VuzoVedev::getRootController();
    OFDashboardScreens* ui = OFDashboardScreens::installed();
    return root && ui ? ui->contentController(root) : nullptr;
}
}  // namespace

// With a root controller the answer is worked out from what is on screen: full screen, content
// present, and that content being the tabbed dashboard. The stored flag counts only without a
// root.
bool VuzoVedev::isDashboardHubOpen() {
    if (!getRootController()) return g_hubOpen;
    UIViewController* content = openContent();
    return isShowingFullScreen() && content && OFDashboardScreens::installed()->isTabbedDashboard(content);
}
void VuzoVedev::setDashboardHubOpen(bool open) { g_hubOpen = open; }

// Looks from the front backwards: a navigation controller shown modally, then content that is one
// itself, then the one of the selected tab. With a root where none of these fits, the result is
// null and the stored controller is not consulted.
UINavigationController* VuzoVedev::getActiveNavigationController() {
    UIViewController* root = getRootController();
    if (!root) return g_activeNavigationController.get();
    OFDashboardScreens* ui = OFDashboardScreens::installed();
    // dynamic_cast of a null pointer gives null, so missing screens, no modal, or a modal of
    // another kind all fall through to the content.
    if (auto* modal = dynamic_cast<UINavigationController*>(ui ? ui->modalController(root) : nullptr)) return modal;
    UIViewController* content = openContent();
    if (auto* nav = dynamic_cast<UINavigationController*>(content)) return nav;
    if (content && ui->isTabbedDashboard(content)) return ui->selectedNavigationController(content);
    return nullptr;
}
void VuzoVedev::setActiveNavigationController(UINavigationController* controller) {
    g_activeNavigationController = controller;
}

// The order of preference is the content's view, the root's view, the view given to
// setTopLevelView and finally the key window.
UIView* VuzoVedev::getTopLevelView() {
    if (UIViewController* root = getRootController()) {
        if (UIViewController* content = openContent()) return content->view();
        return root->view();
    }
    if (g_topLevelView) return g_topLevelView.get();
    return UIWindow::keyWindow();
}
void VuzoVedev::setTopLevelView(UIView* view) { g_topLevelView = view; }

OFRequestHandle* VuzoVedev::getImageFromUrl(const std::string& url, const NSClass* module, OFInvocation* onSuccess,
                                            OFInvocation* onFailure) {
    return OFImageDownload::start(url, module, onSuccess, onFailure);
}

// Takes the error_message text from the server's XML reply and puts the application's display name
// in place of each %@. An empty result covers a null reply, no root element, no such element and
// an element without a value.
std::string VuzoVedev::upgradeRequiredMessage(const NSData* reply) {
    OFXmlElement* root = reply ? OFXmlElement::elementWithData(reply) : nullptr;
    if (!root) return "";
    OFXmlElement* message = root->name() == "error_message" ? root : root->getChildWithName("error_message");
    if (!message || !message->value()) return "";
    const std::string& text = *message->value();
    const std::string name = applicationDisplayName();
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With the name Foo, "Update %@ now" becomes "Update Foo now". Inserted text is not
        // scanned again. A lone % at the end does not match, since compare stops at the end of the
        // string, and is copied as it is.
        if (text.compare(i, 2, "%@") == 0) {
            result += name;
            // Moves onto the @, which the loop's own increment then passes.
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// --- launchers: the dashboard opened on a named screen --------------------------------

namespace {
// Keeps the order given, which matters where a later string qualifies the one before it, as the
// leaderboard id does after "Leaderboard".
NSArray* screenNames(std::initializer_list<std::string> names) {
    NSMutableArray* array = NSMutableArray::array();
    for (const std::string& name : names) array->addObject(NSString::stringWithString(name));
    return array;
}
}  // namespace

void VuzoVedev::launchDashboardWithWhosPlayingPage() {
    launchDashboardWithDelegate(nullptr, "GameProfile", screenNames({"WhosPlaying"}));
}

void VuzoVedev::launchDashboardWithAchievementsPage() {
    launchDashboardWithDelegate(nullptr, "GameProfile", screenNames({"AchievementList"}));
}

// Passes a ready-made controller in the array where the other launchers pass screen names. The
// icon address is empty when there is no local game profile, and nothing opens when the post
// screen cannot be made.
void VuzoVedev::launchDashboardWithSocialNotificationWithPrepopulatedText(const std::string& text,
                                                                          const std::string& originalMessage,
                                                                          const std::string& imageName,
                                                                          const std::string& linkedUrl) {
    OFDashboardScreens* ui = OFDashboardScreens::installed();
    OFGameProfilePageInfo* local = localGameProfileInfo();
    UIViewController* post = ui ? ui->socialPost(text, originalMessage, imageName, linkedUrl,
                                                 local ? local->iconUrl() : std::string())
                                : nullptr;
    if (!post) return;
    NSMutableArray* screens = NSMutableArray::array();
    screens->addObject(post);
    launchDashboardWithDelegate(nullptr, "GameProfile", screens);
}

void VuzoVedev::launchDashboardWithListLeaderboardsPage() {
    launchDashboardWithDelegate(nullptr, "GameProfile", screenNames({"Leaderboard"}));
}

// The text after "Leaderboard" names the leaderboard whose high-score page
// the dashboard pushes over the list.
void VuzoVedev::launchDashboardWithHighscorePage(const std::string& leaderboardId) {
    launchDashboardWithDelegate(nullptr, "GameProfile", screenNames({"Leaderboard", leaderboardId}));
}

void VuzoVedev::launchDashboardWithChallengesPage() {
    launchDashboardWithDelegate(nullptr, "GameProfile", screenNames({"ChallengeList"}));
}

namespace {
// Launchers of what other players write open nothing under parental controls:
// the player is told why instead.
bool refusedUnderParentalControls(const char* message) {
    // True means refused, with the alert already shown, so callers return at once; false leaves
    // the launch to go on with no message.
    if (VuzoVedev::allowUserGeneratedContent()) return false;
    UIAlertView::alertWithTitle("", message, nullptr, "Ok", {})->show();
    return true;
}
}  // namespace

void VuzoVedev::launchDashboardWithForumsPage() {
    if (refusedUnderParentalControls("Forum use is disabled due to the parental controls on this device.")) return;
    launchDashboardWithDelegate(nullptr, "GameProfile", screenNames({"ForumTopicList"}));
}

void VuzoVedev::launchDashboardWithListGlobalChatRoomsPage() {
    if (refusedUnderParentalControls("Chat room use is disabled due to the parental controls on this device.")) return;
    UIViewController* rooms = OFControllerLoaderObjC::loader()->load("SelectChatRoomDefinition");
    if (!rooms) return;
    // Limits the list to global rooms. The setters are called by selector because the loaded
    // controller is known here only as a UIViewController; one that lacks a setter is launched
    // without that setting.
    const std::pair<const char*, bool> flags[] = {{"setIncludeGlobalRooms:", true},
                                                  {"setIncludeDeveloperRooms:", false},
                                                  {"setIncludeApplicationRooms:", false}};
    for (const auto& [setter, value] : flags)
        if (rooms->respondsToSelector(sel(setter))) rooms->performSelector(sel(setter), NSArg(value));
    launchDashboardWithDelegate(nullptr, "GameProfile", rooms);
}

// The parental check comes first, so a restricted player sees the alert even when user is null or
// no screens are installed.
void VuzoVedev::launchDashboardWithIMToUser(OFUser* user, const std::string& initialText) {
    if (refusedUnderParentalControls("Instant messaging is disabled due to the parental controls on this device.")) return;
    OFDashboardScreens* ui = OFDashboardScreens::installed();
    UIViewController* conversation = ui && user ? ui->newConversation(user, initialText) : nullptr;
    if (!conversation) return;
    launchDashboardWithDelegate(nullptr, "MyRivor", conversation);
}

void VuzoVedev::launchDashboardWithFindFriendsPage() {
    launchDashboardWithDelegate(nullptr, "MyRivor", screenNames({"ImportFriends"}));
}

void VuzoVedev::launchDashboardWithSwitchUserPage() {
    launchDashboardWithDelegate(nullptr, "MyRivor", screenNames({"UseNewOrOldAccount"}));
}

void VuzoVedev::launchDashboardWithInvitePage() {
    OFControllerLoaderObjC::loader()->loadAndLaunch("SelectInviteType", nullptr);
}

// Loads the same definition as launchDashboardWithInvitePage but hands it the id under
// "invite_id".
void VuzoVedev::launchDashboardWithSpecificInvite(const std::string& inviteId) {
    OFControllerLoaderObjC::loader()->loadAndLaunch(
        "SelectInviteType", NSDictionary::dictionaryWithObject(NSString::stringWithString(inviteId), "invite_id"));
}

void VuzoVedev::launchDashboardWithiPurchasePage(const std::string& clientApplicationId) {
    UIViewController* description = OFControllerLoaderObjC::loader()->load(
        "ApplicationDescription",
        NSDictionary::dictionaryWithObject(NSString::stringWithString(clientApplicationId), "appid"), nullptr);
    // Set before the launch, so the page has its placement by the time it is shown. A controller
    // without this setter is launched unchanged.
    if (description && description->respondsToSelector(sel("setAppBannerPlacement:")))
        description->performSelector(sel("setAppBannerPlacement:"), NSArg(std::string("directDashboardLaunch")));
    launchDashboardWithDelegate(nullptr, "GameDiscovery", description);
}

void VuzoVedev::launchDashboardWithMoreGamesPage() {
    OFControllerLoaderObjC::loader()->loadAndLaunch(
        "PlayedGame", NSDictionary::dictionaryWithEntries(
                          {{"scope", NSString::stringWithString("target_service_index")},
                           {"target_discovery_page_name", NSString::stringWithString("developers_picks")},
                           {"title", NSString::stringWithString("More Games")}}));
}
