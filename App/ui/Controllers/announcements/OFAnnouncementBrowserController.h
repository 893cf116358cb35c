#pragma once
// The game's announcements ("Announcements"), as forum thread rows; another
// game's page lists that game's recent ones. Showing this game's list marks
// them all read and remembers the newest one's date.
#include <string>

#include "OFTableSequenceControllerHelper.h"

class OFAnnouncementBrowserController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFAnnouncementBrowserController, OFTableSequenceControllerHelper)

    static OFAnnouncementBrowserController* announcementBrowser();

    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    bool allowPagination() override { return false; }
    std::string getNoDataFoundMessage() override { return "There are no announcements"; }
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void viewWillAppear(bool animated) override;

    // The game of the page's context when it is another game; "" for this one.
    std::string otherGameId() const;
};
