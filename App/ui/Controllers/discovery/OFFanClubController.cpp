/*
 * Builds a menu from a table of rows and carries out the row that is tapped.
 * buildTableSectionDescriptions gives each cell either a screen name or a selector name;
 * onCellWasClicked fetches the cell through cellAt and reads these back, performing the selector
 * on this controller or pushing the named screen. viewWillAppear reports the visit and renews the
 * unread count. Which game all this concerns is decided in pageContextGame.
 */
#include "OFFanClubController.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSIndexPath.h"
#include "Foundation/NSString.h"
#include "OFAnnouncementService.h"
#include "OFClientApplicationService.h"
#include "OFControllerLoaderObjC.h"
#include "OFFanClubCell.h"
#include "OFForumThreadListController.h"
#include "OFForumTopic.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFImageLoader.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

// These names must match the selector strings in the row table: a tap on a row whose selector the
// controller does not answer does nothing but clear the highlight.
NS_IMPLEMENT_CLASS(OFFanClubController, OFTableStaticControllerHelper,
    cls.method("inviteFriends", &OFFanClubController::inviteFriends);
    cls.method("createSuggestionBrowser", &OFFanClubController::createSuggestionBrowser);
    cls.method("createDeveloperRecommendationsBrowser", &OFFanClubController::createDeveloperRecommendationsBrowser);
)

namespace {
// Used both to build the announcements row and to find it again for its badge, so the two cannot
// drift apart.
constexpr const char* kAnnouncementsScreen = "AnnouncementBrowser";
}

OFGameProfilePageInfo* OFFanClubController::pageContextGame() const {
    // A missing navigation controller, or one of another class, gives null here and leads to the
    // running game.
    auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController());
    OFGameProfilePageInfo* game = framed ? framed->currentGameContext() : nullptr;
    return game ? game : VuzoVedev::localGameProfileInfo();
}

OFFanClubCell* OFFanClubController::createCell(const std::string& title, const std::string& iconName,
                                               const std::string& controllerName, const std::string& selector) {
    auto* cell = dynamic_cast<OFFanClubCell*>(loadCell("FanClub"));
    if (!cell) return nullptr;
    if (cell->titleLabel()) cell->titleLabel()->setText(title);
    cell->setControllerName(controllerName);
    cell->setCreateControllerSelector(selector);
    if (cell->iconView()) cell->iconView()->setImage(iconName.empty() ? nullptr : OFImageLoader::loadImage(iconName));
    return cell;
}

NSMutableArray* OFFanClubController::buildTableSectionDescriptions() {
    // Two games are needed: the invitation row depends on the running game, the suggestion row on
    // the game the page is about.
    OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
    OFGameProfilePageInfo* game = pageContextGame();
    // A game without a suggestions forum has nowhere to suggest to.
    const bool suggestions = game && !game->suggestionsForumId().empty();
    // A row fills in either screen or selector and leaves the other empty. The conditions are
    // evaluated when the menu is built, so a later change shows up after a rebuild.
    struct Row {
        const char* title;
        const char* icon;
        const char* screen;
        const char* selector;
        bool shown;
    } rows[] = {
        {"Add Game as Favorite", "OFFanClubIconStar.png", "FavoriteThisGame", "", true},
        {"Invite a Friend to Play", "OFFanClubIconSendInvite.png", "", "inviteFriends", local && local->hasiPurchase()},
        {"Developer Announcements", "OFFanClubIconDevAnnouncements.png", kAnnouncementsScreen, "", true},
        {"Subscribe to Newsletter", "OFFanClubIconNewsLetter.png", "NewsLetter", "", true},
        {"Suggest a Feature", "OFFanClubIconIdea.png", "", "createSuggestionBrowser",
         VuzoVedev::allowUserGeneratedContent() && suggestions},
        {"More Games", "OFFanClubIconMoreGames.png", "", "createDeveloperRecommendationsBrowser",
         VuzoVedev::appHasFeaturedApplication()},
    };
    NSMutableArray* cells = NSMutableArray::array();
    // Hidden rows leave no gap, so a position in the menu is not a position in this table: without
    // the invitation row, the announcements move from 2 to 1. That is why the cells themselves
    // carry what a tap should do.
    for (const Row& row : rows)
        if (row.shown)
            if (OFFanClubCell* cell = createCell(row.title, row.icon, row.screen, row.selector)) cells->addObject(cell);
    NSMutableArray* sections = NSMutableArray::array();
    // The menu is one section; cellAt and viewWillAppear count on finding it at index 0.
    sections->addObject(OFTableSectionDescription::sectionWithTitleAndStaticCells("", cells));
    return sections;
}

OFFanClubCell* OFFanClubController::cellAt(NSIndexPath* path) const {
    if (!path || path->section() != 0 || !mSections || mSections->count() == 0) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(0));
    // With four cells, rows 0 to 3 pass. The sign is checked before the cast, which would turn a
    // negative row into a huge number.
    if (!section || !section->staticCells() || path->row() < 0 ||
        static_cast<unsigned>(path->row()) >= section->staticCells()->count())
        return nullptr;
    return dynamic_cast<OFFanClubCell*>(section->staticCells()->objectAtIndex(static_cast<unsigned>(path->row())));
}

void OFFanClubController::onCellWasClicked(NSObject*, NSIndexPath* path) {
    OFFanClubCell* cell = cellAt(path);
    if (!cell) return;
    // The action may release this controller, while the table view is still needed after it.
    Ref<OFFanClubController> keep(this);
    // A selector takes precedence over a screen name.
    if (!cell->createControllerSelector().empty()) {
        const SEL selector = sel(cell->createControllerSelector().c_str());
        if (respondsToSelector(selector)) performSelector(selector);
        // The action may leave this menu on show, so the row's highlight is cleared here.
        tableView()->deselectRowAtIndexPath(path, true);
        return;
    }
    UIViewController* screen = OFControllerLoaderObjC::loader()->load(cell->controllerName());
    UINavigationController* nav = navigationController();
    if (screen && nav) nav->pushViewController(screen, true);
}

void OFFanClubController::viewWillAppear(bool animated) {
    OFTableStaticControllerHelper::viewWillAppear(animated);
    OFGameProfilePageInfo* game = pageContextGame();
    if (!mRegisteredView) {
        // The view appears again whenever a pushed screen is popped; the flag keeps that from
        // counting as another visit.
        mRegisteredView = true;
        OFClientApplicationService::viewedFanClub(game ? game->resourceId() : std::string());
    }
    OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
    if (!mSections || mSections->count() == 0 || !game || !local || !game->isLocalGameInfo(local->resourceId()))
        return;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(0));
    if (!section || !section->staticCells()) return;
    // Runs at each appearance, so the number is brought up to date after a return from the
    // announcements.
    for (NSObject* object : *section->staticCells()) {
        auto* cell = dynamic_cast<OFFanClubCell*>(object);
        if (cell && cell->controllerName() == kAnnouncementsScreen) {
            if (cell->badgeView()) cell->badgeView()->setValue(static_cast<int>(OFAnnouncementService::unreadAnnouncements()));
            break;
        }
    }
}

void OFFanClubController::inviteFriends() { OFControllerLoaderObjC::loader()->loadAndLaunch("SelectInviteType", nullptr); }

void OFFanClubController::createDeveloperRecommendationsBrowser() {
    OFControllerLoaderObjC::loader()->loadAndLaunch(
        "PlayedGame", NSDictionary::dictionaryWithObject(NSString::stringWithString("more_games"), "context"));
}

void OFFanClubController::createSuggestionBrowser() {
    OFGameProfilePageInfo* game = pageContextGame();
    UINavigationController* nav = navigationController();
    if (!nav) return;
    // The game is looked up afresh rather than remembered from when the menu was built, so the
    // case of no game is covered again here.
    OFForumTopic* topic = OFForumTopic::suggestionsTopic(game ? game->suggestionsForumId() : std::string());
    if (OFForumThreadListController* threads = OFForumThreadListController::threadBrowser(topic))
        nav->pushViewController(threads, true);
}
