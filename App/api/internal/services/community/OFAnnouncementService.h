#pragma once
// The game's forum announcements: downloaded after every login and kept with
// the number the player has not seen, which the client shows as a badge.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "Foundation/Ref.h"
#include "OFPaginatedSeries.h"
#include "OFService.h"

class OFAnnouncementService : public OFService {
    NS_CLASS(OFAnnouncementService, OFService)
    OF_SERVICE(OFAnnouncementService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // Announcements since the local player's last one; needs no sign-in.
    static OFRequestHandle* downloadAnnouncementsOnSuccessInvocation(OFInvocation* onSuccess, OFInvocation* onFailure);
    // Downloads, sorts (sticky first, newest first) and stores them; a
    // failure leaves what is stored.
    static void downloadAnnouncements();
    // Flattened and sorted newest first, handed on; nothing is stored.
    static void recentAnnouncementsForApplication(const std::string& applicationId, OFInvocation* onSuccess,
                                                  OFInvocation* onFailure);
    // The stored announcements at once (nullptr when none).
    static OFRequestHandle* getIndex(OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getPostsForAnnouncement(const std::string& announcementId, int page, OFInvocation* onSuccess,
                                        OFInvocation* onFailure);
    static void markAllAnnouncementsAsRead();
    static void clearLocalAnnouncements();
    // What the badge shows: 0 without a running service.
    static unsigned unreadAnnouncements();

    unsigned unseenAnnouncementCount() const { return mUnseenAnnouncementCount; }
    void setUnseenAnnouncementCount(unsigned count) { mUnseenAnnouncementCount = count; }
    OFPaginatedSeries* announcements() const { return mAnnouncements; }

    // The reply's sections' pages one after the other (or its objects), as a new series.
    static OFPaginatedSeries* _combineSections(OFPaginatedSeries* reply);
    // Success chain steps.
    void _sortAndForward(OFPaginatedSeries* reply, OFInvocation* next);
    void _sortByCreationAndForward(OFPaginatedSeries* reply, OFInvocation* next);
    void _onAnnouncementsDownloaded(OFPaginatedSeries* series);

private:
    Ref<OFPaginatedSeries> mAnnouncements;
    unsigned mUnseenAnnouncementCount = 0;
};
