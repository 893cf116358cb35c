/*
 * Builds the picker's rows from the achievements already held locally and turns a tap into a
 * prepared social post. The index action filters the unlocked ones, keeps both counts and answers
 * at once; the counts are later read by postForAll, so the list has to be loaded before the text
 * for sharing all is right. Both tap handlers get a post from postForAll or postFor and push it
 * only if there is a post and a navigation controller.
 */
#include "OFSelectAchievementToShareController.h"

#include <optional>
#include <string>

#include "Foundation/NSMutableArray.h"
#include "OFAchievement.h"
#include "OFAchievementService.h"
#include "OFBragDelegate.h"
#include "OFControllerLoaderObjC.h"
#include "OFGameProfilePageInfo.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFSendSocialNotificationController.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSelectAchievementToShareController, OFTableSequenceControllerHelper)

OFSelectAchievementToShareController::~OFSelectAchievementToShareController() = default;

void OFSelectAchievementToShareController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    setTitle("Share");
}

void OFSelectAchievementToShareController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFAchievement::staticClass()] = "AchievementProgressionList";
}

void OFSelectAchievementToShareController::configureCell(OFTableCellHelper* cell, bool leading, bool trailing,
                                                         bool odd) {
    OFTableSequenceControllerHelper::configureCell(cell, leading, trailing, odd);
    // Rows that take taps show the arrow in place of the gamer score.
    if (cell) {
        cell->setUserInteractionEnabled(true);
        // The row swaps score and arrow in its layoutSubviews, so changing the flag needs a new
        // layout to become visible.
        cell->setNeedsLayout();
    }
}

// Nothing is fetched, so the failure invocation is not used. With no achievement list the total is
// 0 and success still gets an empty series.
void OFSelectAchievementToShareController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation*) {
    NSArray* all = OFAchievement::achievements();
    NSMutableArray* unlocked = NSMutableArray::array();
    mTotalAchievementCount = all ? all->count() : 0;
    // Only exactly 100 counts as unlocked; an achievement at 99.9 is left out of the rows but is
    // still part of the total.
    if (all)
        for (NSObject* o : *all)
            if (auto* a = dynamic_cast<OFAchievement*>(o); a && a->percentComplete == 100.0) unlocked->addObject(a);
    mUnlockedAchievementCount = unlocked->count();
    if (success) success->invokeWith(OFPaginatedSeries::paginatedSeriesFromArray(unlocked));
}

namespace {
OFBragDelegate* bragger() { return dynamic_cast<OFBragDelegate*>(VuzoVedev::getBragDelegate()); }
}  // namespace

UIViewController* OFSelectAchievementToShareController::postForAll() {
    auto* post = dynamic_cast<OFSendSocialNotificationController*>(
        OFControllerLoaderObjC::loader()->load("SendSocialNotification"));
    if (!post) return nullptr;
    std::optional<std::string> text, message;
    if (OFBragDelegate* brag = bragger())
        brag->bragAboutAllAchievements(mTotalAchievementCount, mUnlockedAchievementCount, text, message);
    if (!text)
        text = "I unlocked " + std::to_string(mUnlockedAchievementCount) + " out of " +
               std::to_string(mTotalAchievementCount) + " achievements in " + VuzoVedev::applicationDisplayName() +
               ".";
    post->setPrepopulatedText(*text, message.value_or(std::string()));
    post->setImageType("achievement_definitions", "game_icon", "");
    OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
    // Without local game info the address is empty and just the named icon is passed along.
    post->setImageUrl(local ? local->iconUrl() : std::string(), "OFUnlockedAchievementIcon.png");
    return post;
}

// Follows the same delegate-then-default order as postForAll, but ties the picture to this
// achievement's id and icon.
UIViewController* OFSelectAchievementToShareController::postFor(OFAchievement* achievement) {
    auto* post = dynamic_cast<OFSendSocialNotificationController*>(
        OFControllerLoaderObjC::loader()->load("SendSocialNotification"));
    // The achievement is null when the tapped resource was of another type; the caller then pushes
    // nothing.
    if (!post || !achievement) return nullptr;
    std::optional<std::string> text, message;
    if (OFBragDelegate* brag = bragger()) brag->bragAboutAchievement(achievement, text, message);
    if (!text)
        text = "I unlocked the achievement " + achievement->title + " in " + VuzoVedev::applicationDisplayName() + ".";
    post->setPrepopulatedText(*text, message.value_or(std::string()));
    post->setImageType("achievement_definitions", achievement->resourceId(),
                       OFAchievementService::customUrlWithSocialNotification());
    post->setImageUrl(achievement->iconUrl, "OFUnlockedAchievementIcon.png");
    return post;
}

void OFSelectAchievementToShareController::onLeadingCellWasClickedForSection(OFTableSectionDescription*) {
    UIViewController* post = postForAll();
    if (post && navigationController()) navigationController()->pushViewController(post, true);
}

void OFSelectAchievementToShareController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    UIViewController* post = postFor(dynamic_cast<OFAchievement*>(resource));
    if (post && navigationController()) navigationController()->pushViewController(post, true);
}
