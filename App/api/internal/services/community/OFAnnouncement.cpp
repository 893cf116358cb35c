/*
 * Turns announcements from the server into sorted lists for the game, tracks whether they were
 * read, and fetches the replies to one. An announcement is a forum thread with extra fields, so
 * its field map extends the thread's and its posts come from OFForumService. Downloads belong to
 * no single announcement and use a permanent target object, while getPosts aims at the
 * announcement itself. Both report to the one delegate of the process, and clearing that delegate
 * cancels the requests recorded under the class.
 */
#include "OFAnnouncement.h"

#include <atomic>

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFAnnouncementService.h"
#include "OFForumService.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFRequestHandlesForModule.h"
#include "OFResourceField.h"
#include "OFTableSectionDescription.h"
#include "OFXPRequest.h"
#include "VuzoVedev.h"

// Selector text must match the sel(...) calls below. The download's success selector has two
// colons because it receives the reply and then the sort type attached to the invocation.
NS_IMPLEMENT_CLASS(OFAnnouncement, OFForumThread, cls.method("setBodyFromPost:", &OFAnnouncement::setBodyFromPost);
                   cls.method("setIsImportantFromString:", &OFAnnouncement::setIsImportantFromString);
                   cls.method("getIsImportantAsString", &OFAnnouncement::getIsImportantAsString);
                   cls.method("setIsUnreadFromString:", &OFAnnouncement::setIsUnreadFromString);
                   cls.method("getIsUnreadAsString", &OFAnnouncement::getIsUnreadAsString);
                   cls.method("setLinkedClientApplicationId:", &OFAnnouncement::setLinkedClientApplicationId);
                   cls.method("linkedClientApplicationId", &OFAnnouncement::linkedClientApplicationId);
                   cls.method("setOriginalPostDateFromString:", &OFAnnouncement::setOriginalPostDateFromString);
                   cls.method("_downloadAnnouncementsSuccess:sortType:", &OFAnnouncement::_downloadAnnouncementsSuccess);
                   cls.method("_downloadAnnouncementsFailure", &OFAnnouncement::_downloadAnnouncementsFailure);
                   cls.method("_getPostsSuccess:", &OFAnnouncement::_getPostsSuccess);
                   cls.method("_getPostsFailure", &OFAnnouncement::_getPostsFailure);)

OFService* OFAnnouncement::service() const { return OFAnnouncementService::sharedInstance(); }

NSDictionary* OFAnnouncement::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // A mutable copy, because adding keys to the thread's own map would change it for plain
        // threads as well. The copy is owned and never released, so it lasts as long as the static
        // pointer.
        auto* m = static_cast<NSMutableDictionary*>(OFForumThread::threadDataDictionary()->mutableCopy());
        // Has a setter but no getter: the post is taken apart by setBodyFromPost and cannot be
        // given back as a resource.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setBodyFromPost:"), nullptr, OFForumPost::staticClass()),
                     "post");
        m->setObject(OFResourceField::fieldSetter(sel("setIsImportantFromString:"), sel("getIsImportantAsString")),
                     "important");
        m->setObject(OFResourceField::fieldSetter(sel("setIsUnreadFromString:"), sel("getIsUnreadAsString")), "unread");
        m->setObject(OFResourceField::fieldSetter(sel("setLinkedClientApplicationId:"), sel("linkedClientApplicationId")),
                     "linked_client_application_id");
        // Setter only, like the post. It fills the original post date, which compareByCreationDate
        // and markAsRead use.
        m->setObject(OFResourceField::fieldSetter(sel("setOriginalPostDateFromString:")), "created_at");
        return m;
    }();
    return map;
}

// The result is autoreleased, so a caller that keeps it must retain it.
OFAnnouncement* OFAnnouncement::announcementWithParams(NSDictionary* params) {
    return NSMakeAutoreleased<OFAnnouncement>([&](OFAnnouncement* a) { return a->initWithParams(params); });
}

// Without params the announcement is still valid, with no id or body set here. It starts as
// unread, so the first markAsRead takes effect.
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
    // The operands are swapped to turn the order round. With mine at 200 and theirs at 100, a =
    // 100 is less than b = 200, the result is ascending, and the newer one goes first. A missing
    // date becomes -1e300 and sorts last; two missing dates compare equal.
    double a = theirs ? theirs->timeIntervalSince1970() : -1e300;
    double b = mine ? mine->timeIntervalSince1970() : -1e300;
    return a < b ? NSOrderedAscending : a > b ? NSOrderedDescending : NSOrderedSame;
}
}  // namespace

// A null `other` counts as having no date, so a dated announcement goes before it.
NSComparisonResult OFAnnouncement::compareByCreationDate(const OFAnnouncement* other) const {
    return newerFirst(mOriginalPostDate, other ? other->mOriginalPostDate.get() : nullptr);
}

NSComparisonResult OFAnnouncement::compareByUpdateDate(const OFAnnouncement* other) const {
    return newerFirst(date(), other ? other->date() : nullptr);
}

// Stickiness decides first, and the dates count only when both are sticky or both are not. A
// sticky one from day 1 thus goes before an ordinary one from day 9. A null `other` skips both
// tests.
NSComparisonResult OFAnnouncement::compareByCreationDateAndSticky(const OFAnnouncement* other) const {
    if (other && isSticky() && !other->isSticky()) return NSOrderedAscending;
    if (other && !isSticky() && other->isSticky()) return NSOrderedDescending;
    return compareByCreationDate(other);
}

void OFAnnouncement::markAsRead() {
    // Makes repeated calls harmless: without it each call would send another request and take one
    // more off the unseen count.
    if (!mIsUnread) return;
    // Not awaited: the local state changes at once.
    OFXPRequest* request = OFXPRequest::putRequestWithPathAndBodyString(
        "/xp/games/" + VuzoVedev::clientApplicationId() + "/announcements/" + resourceId() + "/read", "");
    request->setRequiresUserSession(true);
    request->execute();
    if (OFAnnouncementService* service = OFAnnouncementService::sharedInstance()) {
        unsigned unseen = service->unseenAnnouncementCount();
        // The count is unsigned, so taking 1 from 0 would wrap round to a huge number.
        if (unseen > 0) {
            service->setUnseenAnnouncementCount(unseen - 1);
            // The service and VuzoVedev each hold a count; both get the same value so that they
            // don't drift apart.
            VuzoVedev::setUnreadAnnouncementCount(unseen - 1);
        }
    }
    if (mOriginalPostDate) VuzoVedev::setLastAnnouncementDateForLocalUser(mOriginalPostDate);
    // Cleared before the notice below, so that whoever reacts to it already sees this announcement
    // as read.
    mIsUnread = false;
    VuzoVedev::postAnnouncementRead();
}

namespace {
// Not owned: the game clears it with setDelegate(nullptr) before the delegate goes away.
std::atomic<OFAnnouncementDelegate*> g_announcementDelegate{nullptr};

// The class's invocations aim at one object that lives for the process.
OFAnnouncement* announcementClassTarget() {
    // Created on first use and never released, so an invocation can't outlive its target. It only
    // receives replies and stands for no real announcement.
    static OFAnnouncement* one = NSMake<OFAnnouncement>([](OFAnnouncement* a) { return a->init(); });
    return one;
}

// A section's announcements in the order asked for.
NSMutableArray* sortedSection(NSObject* entry, int sortType) {
    // An entry of another type, or a section without a page, gives an empty list and not nullptr,
    // so the delegate gets two arrays in any case.
    auto* section = dynamic_cast<OFTableSectionDescription*>(entry);
    NSMutableArray* list = NSMutableArray::array();
    if (section && section->page())
        for (NSObject* o : *section->page()->objects())
            if (dynamic_cast<OFAnnouncement*>(o)) list->addObject(o);
    // Any sort type other than these two leaves `compare` null, and the list keeps the order of
    // the page.
    NSComparisonResult (OFAnnouncement::*compare)(const OFAnnouncement*) const =
        sortType == kAnnouncementSortByCreationDate ? &OFAnnouncement::compareByCreationDate
        : sortType == kAnnouncementSortByUpdateDate ? &OFAnnouncement::compareByUpdateDate
                                                    : nullptr;
    if (compare)
        list->sortUsingComparator([compare](NSObject* a, NSObject* b) {
            // The static casts hold because the loop above let only OFAnnouncement objects into
            // the list.
            return static_cast<int>((static_cast<OFAnnouncement*>(a)->*compare)(static_cast<OFAnnouncement*>(b)));
        });
    return list;
}
}  // namespace

// Stored before the cancelling, so that a callback set off by it finds no delegate. Clearing also
// stops getPosts requests, which are recorded under the same class.
void OFAnnouncement::setDelegate(OFAnnouncementDelegate* delegate) {
    g_announcementDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFAnnouncementDelegate* OFAnnouncement::delegate() { return g_announcementDelegate; }

// The sort type travels with the invocation as an NSNumber and is not kept in a member, so
// overlapping downloads can each ask for a different order.
OFRequestHandle* OFAnnouncement::downloadAnnouncementsAndSortBy(int sortType) {
    OFAnnouncement* target = announcementClassTarget();
    OFRequestHandle* handle = OFAnnouncementService::downloadAnnouncementsOnSuccessInvocation(
        OFInvocation::invocationForTargetWithUserParam(target, sel("_downloadAnnouncementsSuccess:sortType:"),
                                                       NSNumber::numberWithInt(sortType)),
        OFInvocation::invocationForTarget(target, sel("_downloadAnnouncementsFailure")));
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

void OFAnnouncement::_downloadAnnouncementsSuccess(OFPaginatedSeries* reply, NSNumber* sortType) {
    // The game's section, then the developer's; a reply without both is
    // reported neither way.
    if (!reply || reply->count() < 2) return;
    // Without a number, -1 is passed on as the sort type.
    int sort = sortType ? sortType->intValue() : -1;
    NSArray* app = sortedSection(reply->objectAtIndex(0), sort);
    NSArray* dev = sortedSection(reply->objectAtIndex(1), sort);
    if (auto* d = delegate()) d->didDownloadAnnouncementsAppAnnouncements(app, dev);
}

void OFAnnouncement::_downloadAnnouncementsFailure() {
    if (auto* d = delegate()) d->didFailDownloadAnnouncements();
}

// Asks for page 1 only, so the delegate gets the replies found on that page and not necessarily
// the whole thread. The announcement's resource id serves as the thread id.
OFRequestHandle* OFAnnouncement::getPosts() {
    OFRequestHandle* handle =
        OFForumService::getPostsForThread(resourceId(), 1, OFInvocation::invocationForTarget(this, sel("_getPostsSuccess:")),
                                          OFInvocation::invocationForTarget(this, sel("_getPostsFailure")));
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

void OFAnnouncement::_getPostsSuccess(OFPaginatedSeries* reply) {
    // A thread has at least its opening post, so an empty reply is treated as a failure and the
    // delegate still hears of it.
    if (!reply || reply->count() == 0) {
        _getPostsFailure();
        return;
    }
    // The first post is the announcement itself.
    NSMutableArray* replies = NSMutableArray::array();
    // Starts at 1 to leave that post out: a reply of three posts gives two, and a reply of one
    // gives an empty list, which still counts as success.
    for (unsigned i = 1; i < reply->count(); ++i) replies->addObject(reply->objectAtIndex(i));
    if (auto* d = delegate()) d->didGetPosts(replies, this);
}

void OFAnnouncement::_getPostsFailure() {
    if (auto* d = delegate()) d->didFailGetPosts(this);
}
