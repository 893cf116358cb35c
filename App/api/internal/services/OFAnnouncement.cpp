/*
 * Maps an announcement's reply fields to setters, orders announcements for lists and marks them
 * read. dataDictionary extends the parent thread's field map, and the selectors it names resolve
 * to the methods registered with the class. announcementWithParams takes only an id and a body
 * from its dictionary, and the result starts unread. markAsRead sends the request, then brings the
 * service's count, the client's count and the object's own flag into line.
 */
#include "OFAnnouncement.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFAnnouncementService.h"
#include "OFResourceField.h"
#include "OFXPRequest.h"
#include "VuzoVedev.h"

// These strings must match the sel() names in dataDictionary letter for letter, colon included;
// the compiler checks the method pointers but not the strings.
NS_IMPLEMENT_CLASS(OFAnnouncement, OFForumThread, cls.method("setBodyFromPost:", &OFAnnouncement::setBodyFromPost);
                   cls.method("setIsImportantFromString:", &OFAnnouncement::setIsImportantFromString);
                   cls.method("getIsImportantAsString", &OFAnnouncement::getIsImportantAsString);
                   cls.method("setIsUnreadFromString:", &OFAnnouncement::setIsUnreadFromString);
                   cls.method("getIsUnreadAsString", &OFAnnouncement::getIsUnreadAsString);
                   cls.method("setLinkedClientApplicationId:", &OFAnnouncement::setLinkedClientApplicationId);
                   cls.method("linkedClientApplicationId", &OFAnnouncement::linkedClientApplicationId);
                   cls.method("setOriginalPostDateFromString:", &OFAnnouncement::setOriginalPostDateFromString);)

OFService* OFAnnouncement::service() const { return OFAnnouncementService::sharedInstance(); }

NSDictionary* OFAnnouncement::dataDictionary() const {
    // Built on the first call and shared by later ones. The mutable copy keeps the keys added here
    // out of the thread's own map, and its reference is never released, so the static pointer
    // stays valid.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(OFForumThread::threadDataDictionary()->mutableCopy());
        // No getter is given, so the mapping goes only from reply to object; created_at below is
        // one-way too.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setBodyFromPost:"), nullptr, OFForumPost::staticClass()),
                     "post");
        m->setObject(OFResourceField::fieldSetter(sel("setIsImportantFromString:"), sel("getIsImportantAsString")),
                     "important");
        m->setObject(OFResourceField::fieldSetter(sel("setIsUnreadFromString:"), sel("getIsUnreadAsString")), "unread");
        m->setObject(OFResourceField::fieldSetter(sel("setLinkedClientApplicationId:"), sel("linkedClientApplicationId")),
                     "linked_client_application_id");
        m->setObject(OFResourceField::fieldSetter(sel("setOriginalPostDateFromString:")), "created_at");
        return m;
    }();
    return map;
}

OFAnnouncement* OFAnnouncement::announcementWithParams(NSDictionary* params) {
    return NSMakeAutoreleased<OFAnnouncement>([&](OFAnnouncement* a) { return a->initWithParams(params); });
}

bool OFAnnouncement::initWithParams(NSDictionary* params) {
    if (!init()) return false;
    if (params) {
        setResourceId(params->stringForKey("announcement_id"));
        mBody = params->stringForKey("announcement_body");
    }
    mIsUnread = true;
    return true;
}

namespace {
// Newer first: the other's date against this one's; a missing date is the oldest.
NSComparisonResult newerFirst(const NSDate* mine, const NSDate* theirs) {
    // With mine at 200 and theirs at 100, a is 100 and b is 200, so the result is ascending and
    // this one sorts first. Two missing dates compare the same.
    double a = theirs ? theirs->timeIntervalSince1970() : -1e300;
    double b = mine ? mine->timeIntervalSince1970() : -1e300;
    return a < b ? NSOrderedAscending : a > b ? NSOrderedDescending : NSOrderedSame;
}
}  // namespace

NSComparisonResult OFAnnouncement::compareByCreationDate(const OFAnnouncement* other) const {
    return newerFirst(mOriginalPostDate, other ? other->mOriginalPostDate.get() : nullptr);
}

NSComparisonResult OFAnnouncement::compareByUpdateDate(const OFAnnouncement* other) const {
    return newerFirst(date(), other ? other->date() : nullptr);
}

NSComparisonResult OFAnnouncement::compareByCreationDateAndSticky(const OFAnnouncement* other) const {
    // Stickiness decides only when the two differ; a null other skips both tests and then counts
    // as undated.
    if (other && isSticky() && !other->isSticky()) return NSOrderedAscending;
    if (other && !isSticky() && other->isSticky()) return NSOrderedDescending;
    return compareByCreationDate(other);
}

void OFAnnouncement::markAsRead() {
    // Without this a second call would lower the counts again for the same announcement.
    if (!mIsUnread) return;
    // Not awaited: the local state changes at once.
    OFXPRequest* request = OFXPRequest::putRequestWithPathAndBodyString(
        "/xp/games/" + VuzoVedev::clientApplicationId() + "/announcements/" + resourceId() + "/read", "");
    request->setRequiresUserSession(true);
    request->execute();
    if (OFAnnouncementService* service = OFAnnouncementService::sharedInstance()) {
        unsigned unseen = service->unseenAnnouncementCount();
        // The count is unsigned, so taking one from 0 would wrap to a huge number; 3 becomes 2 in
        // both places.
        if (unseen > 0) {
            service->setUnseenAnnouncementCount(unseen - 1);
            VuzoVedev::setUnreadAnnouncementCount(unseen - 1);
        }
    }
    if (mOriginalPostDate) VuzoVedev::setLastAnnouncementDateForLocalUser(mOriginalPostDate);
    // Cleared before the notice goes out, so code reacting to it finds the announcement already
    // read.
    mIsUnread = false;
    VuzoVedev::postAnnouncementRead();
}
