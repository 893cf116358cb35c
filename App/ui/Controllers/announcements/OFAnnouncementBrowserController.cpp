/*
 * Lists the announcements of the game the framed navigation is currently about, or of the local
 * game if there is no other. otherGameId makes that choice both when the request is sent and when
 * its result arrives. Only a download for the local game moves the user's last announcement date
 * and marks announcements as read. A tap pushes the detail page.
 */
#include "OFAnnouncementBrowserController.h"

#include "Foundation/NSDate.h"
#include "OFAnnouncement.h"
#include "OFAnnouncementDetailController.h"
#include "OFAnnouncementService.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFAnnouncementBrowserController, OFTableSequenceControllerHelper)

OFAnnouncementBrowserController* OFAnnouncementBrowserController::announcementBrowser() {
    return dynamic_cast<OFAnnouncementBrowserController*>(OFControllerLoaderObjC::loader()->load("AnnouncementBrowser"));
}

void OFAnnouncementBrowserController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFAnnouncement::staticClass()] = "ForumThread";
}

NSObject* OFAnnouncementBrowserController::getService() { return OFAnnouncementService::sharedInstance(); }

// An empty result means the local game: no framed navigation, no game context, a game without an
// id, or the local game's own id.
std::string OFAnnouncementBrowserController::otherGameId() const {
    auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController());
    OFGameProfilePageInfo* game = framed ? framed->currentGameContext() : nullptr;
    if (!game || game->resourceId().empty() || game->resourceId() == VuzoVedev::clientApplicationId()) return "";
    return game->resourceId();
}

void OFAnnouncementBrowserController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    const std::string other = otherGameId();
    if (!other.empty())
        OFAnnouncementService::recentAnnouncementsForApplication(other, success, failure);
    else
        OFAnnouncementService::getIndex(success, failure);
}

void OFAnnouncementBrowserController::onResourcesDownloaded(OFPaginatedSeries* series) {
    OFTableSequenceControllerHelper::onResourcesDownloaded(series);
    // Looking at another game's announcements must not change the local user's date or read marks.
    if (!otherGameId().empty()) return;
    // The newest date among the first section's announcements.
    NSDate* latest = nullptr;
    OFPaginatedSeries* first = series;
    // The result may be split into sections or be a plain series; for a plain one the series
    // itself is searched.
    if (series && series->count() > 0)
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(0))) first = section->page();
    // Announcements without a date are skipped. Times of 100, 300 and 200 give 300, and of two
    // equal dates the first is kept.
    if (first)
        for (NSObject* o : *first->objects())
            if (auto* a = dynamic_cast<OFAnnouncement*>(o); a && a->date() &&
                                                              (!latest || a->date()->timeIntervalSince1970() >
                                                                              latest->timeIntervalSince1970()))
                latest = a->date();
    // With no dated announcement the stored date stays as it was, yet the marking as read still
    // happens.
    if (latest) VuzoVedev::setLastAnnouncementDateForLocalUser(latest);
    OFAnnouncementService::markAllAnnouncementsAsRead();
}

void OFAnnouncementBrowserController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* announcement = dynamic_cast<OFAnnouncement*>(resource);
    UINavigationController* navigation = navigationController();
    if (!announcement || !navigation) return;
    if (OFAnnouncementDetailController* detail = OFAnnouncementDetailController::announcementDetail(announcement))
        navigation->pushViewController(detail, true);
}

void OFAnnouncementBrowserController::viewWillAppear(bool animated) {
    setTitle("Announcements");
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}
