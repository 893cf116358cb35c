/*
 * Fetches forum announcements, puts them in order and keeps the local player's list with its
 * unread count. A stored download runs as a chain: the reply reaches _sortAndForward, which
 * flattens and sorts it and hands a new series to _onAnnouncementsDownloaded, which keeps and
 * counts it. A request for a given application takes a similar path but ends at the caller and
 * leaves the stored list alone. The count is held both here and in VuzoVedev, so the two are set
 * together.
 */
#include "OFAnnouncementService.h"

#include "Foundation/NSMutableArray.h"
#include "OFAnnouncement.h"
#include "OFDateFormatter.h"
#include "OFForumPost.h"
#include "OFForumService.h"
#include "OFInvocation.h"
#include "OFQueryStringWriter.h"
#include "OFTableSectionDescription.h"
#include "VuzoVedev.h"

// The success steps are reached through these selector strings, so each must match its sel(...)
// use below to the last colon. The two sort steps take the next invocation as their second
// argument.
NS_IMPLEMENT_CLASS(OFAnnouncementService, OFService,
                   cls.method("_sortAndForward:nextCall:", &OFAnnouncementService::_sortAndForward);
                   cls.method("_sortByCreationAndForward:nextCall:", &OFAnnouncementService::_sortByCreationAndForward);
                   cls.method("_onAnnouncementsDownloaded:", &OFAnnouncementService::_onAnnouncementsDownloaded);)
OF_IMPLEMENT_SERVICE(OFAnnouncementService)

void OFAnnouncementService::populateKnownResourceMap(OFResourceMap& map) {
    // Mapped by hand so that a "discussion" in a reply is built as an OFAnnouncement, which the
    // casts in sorting and counting rely on.
    map["discussion"] = OFAnnouncement::staticClass();
    addKnownResource<OFForumPost>(map);
}

namespace {
std::string announcementsPath(const std::string& applicationId) {
    return "client_applications/" + applicationId + "/forums/announcements.xml";
}
// Sorts the series in place with one of OFAnnouncement's compare methods. A pair in which either
// object is not an announcement compares as 0, that is, equal.
void sortBy(OFPaginatedSeries* series, NSComparisonResult (OFAnnouncement::*compare)(const OFAnnouncement*) const) {
    if (!series || !series->objects()) return;
    series->objects()->sortUsingComparator([compare](NSObject* a, NSObject* b) {
        auto* x = dynamic_cast<OFAnnouncement*>(a);
        auto* y = dynamic_cast<OFAnnouncement*>(b);
        return x && y ? static_cast<int>((x->*compare)(y)) : 0;
    });
}
}  // namespace

OFRequestHandle* OFAnnouncementService::downloadAnnouncementsOnSuccessInvocation(OFInvocation* onSuccess,
                                                                                 OFInvocation* onFailure) {
    auto* s = sharedInstance();
    if (!s) {
        // The failure runs before this call returns, so a caller must be ready for it before it
        // has a handle.
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("since",
                       OFDateFormatter::httpFormatter()->stringFromDate(VuzoVedev::lastAnnouncementDateForLocalUser()));
    return s->_performAction(announcementsPath(VuzoVedev::clientApplicationId()),
                             w->getQueryParametersAsOFURLRequestParameters(), "GET", onSuccess, onFailure, 0, nullptr,
                             false);
}

void OFAnnouncementService::downloadAnnouncements() {
    auto* s = sharedInstance();
    if (!s) return;
    // The chain is built back to front: the storing step is made first, then given to the sorting
    // step as its next call.
    OFInvocation* store = OFInvocation::invocationForTarget(s, sel("_onAnnouncementsDownloaded:"));
    downloadAnnouncementsOnSuccessInvocation(OFInvocation::invocationForTarget(s, sel("_sortAndForward:nextCall:"), store),
                                             nullptr);
}

void OFAnnouncementService::recentAnnouncementsForApplication(const std::string& applicationId,
                                                              OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = sharedInstance();
    if (!s) {
        if (onFailure) onFailure->invoke();
        return;
    }
    s->getAction(announcementsPath(applicationId), nullptr,
                 OFInvocation::invocationForTarget(s, sel("_sortByCreationAndForward:nextCall:"), onSuccess), onFailure,
                 0, nullptr);
}

OFRequestHandle* OFAnnouncementService::getIndex(OFInvocation* onSuccess, OFInvocation*) {
    auto* s = sharedInstance();
    // Answers from memory before returning, so there is no request to hand back and the failure
    // invocation is not used.
    if (onSuccess) onSuccess->invokeWith(s ? s->mAnnouncements.get() : nullptr);
    return nullptr;
}

void OFAnnouncementService::getPostsForAnnouncement(const std::string& announcementId, int page,
                                                    OFInvocation* onSuccess, OFInvocation* onFailure) {
    // An announcement is itself a forum thread, so its id serves as the thread id.
    OFForumService::getPostsForThread(announcementId, page, onSuccess, onFailure);
}

void OFAnnouncementService::markAllAnnouncementsAsRead() {
    if (auto* s = sharedInstance()) s->mUnseenAnnouncementCount = 0;
    VuzoVedev::setUnreadAnnouncementCount(0);
}

void OFAnnouncementService::clearLocalAnnouncements() {
    // Resets both counts as well as dropping the list, so the badge does not outlive the
    // announcements it counted.
    markAllAnnouncementsAsRead();
    if (auto* s = sharedInstance()) s->mAnnouncements = nullptr;
}

unsigned OFAnnouncementService::unreadAnnouncements() {
    auto* s = sharedInstance();
    return s ? s->mUnseenAnnouncementCount : 0;
}

OFPaginatedSeries* OFAnnouncementService::_combineSections(OFPaginatedSeries* reply) {
    NSMutableArray* all = NSMutableArray::array();
    if (reply && reply->count() > 0) {
        // The first object decides how the whole reply is read. Two sections with pages of 3 and 2
        // items give one series of 5; a section without a page adds nothing.
        if (dynamic_cast<OFTableSectionDescription*>(reply->objectAtIndex(0))) {
            for (NSObject* o : *reply->objects())
                if (auto* section = dynamic_cast<OFTableSectionDescription*>(o); section && section->page())
                    for (NSObject* item : *section->page()->objects()) all->addObject(item);
        } else {
            for (NSObject* o : *reply->objects()) all->addObject(o);
        }
    }
    // The items sit in a new array, so sorting the result does not reorder the reply. A null or
    // empty reply gives an empty series.
    return OFPaginatedSeries::paginatedSeriesFromArray(all);
}

void OFAnnouncementService::_sortAndForward(OFPaginatedSeries* reply, OFInvocation* next) {
    OFPaginatedSeries* series = _combineSections(reply);
    sortBy(series, &OFAnnouncement::compareByCreationDateAndSticky);
    if (next) next->invokeWith(series);
}

void OFAnnouncementService::_sortByCreationAndForward(OFPaginatedSeries* reply, OFInvocation* next) {
    OFPaginatedSeries* series = _combineSections(reply);
    sortBy(series, &OFAnnouncement::compareByCreationDate);
    if (next) next->invokeWith(series);
}

void OFAnnouncementService::_onAnnouncementsDownloaded(OFPaginatedSeries* series) {
    // The download replaces the old list and is not merged with it, so the count covers this
    // series alone: 5 announcements with 2 unread give 2.
    mAnnouncements = series;
    unsigned unread = 0;
    if (series)
        for (NSObject* o : *series->objects())
            if (auto* a = dynamic_cast<OFAnnouncement*>(o); a && a->isUnread()) ++unread;
    mUnseenAnnouncementCount = unread;
    VuzoVedev::setUnreadAnnouncementCount(unread);
}
