#pragma once
// An announcement of the game's forum: a thread ("discussion") with the
// first post's body, flags and the date it was first posted.
#include <string>

#include "Foundation/NSComparisonResult.h"
#include "OFForumPost.h"
#include "OFForumThread.h"

class NSArray;
class NSDictionary;
class NSNumber;
class OFAnnouncement;
class OFPaginatedSeries;
class OFRequestHandle;

// How downloaded announcements are ordered for the game.
enum { kAnnouncementSortByCreationDate = 0, kAnnouncementSortByUpdateDate = 1 };

class OFAnnouncementDelegate {
public:
    virtual ~OFAnnouncementDelegate() = default;
    // The game's announcements and the developer's, each sorted as asked.
    virtual void didDownloadAnnouncementsAppAnnouncements(NSArray*, NSArray*) {}
    virtual void didFailDownloadAnnouncements() {}
    // The replies, without the announcement's own first post.
    virtual void didGetPosts(NSArray*, OFAnnouncement*) {}
    virtual void didFailGetPosts(OFAnnouncement*) {}
};

class OFAnnouncement : public OFForumThread {
    NS_CLASS(OFAnnouncement, OFForumThread)

    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // From outside a server list: "announcement_id" and "announcement_body"; unread.
    static OFAnnouncement* announcementWithParams(NSDictionary* params);
    bool initWithParams(NSDictionary* params);

    const std::string& body() const { return mBody; }
    void setBodyFromPost(OFForumPost* post) { mBody = post ? post->body() : std::string(); }
    bool isImportant() const { return mIsImportant; }
    void setIsImportantFromString(const std::string& v) { mIsImportant = boolFromString(v); }
    std::string getIsImportantAsString() const { return mIsImportant ? "true" : "false"; }
    bool isUnread() const { return mIsUnread; }
    void setIsUnread(bool v) { mIsUnread = v; }
    void setIsUnreadFromString(const std::string& v) { mIsUnread = boolFromString(v); }
    std::string getIsUnreadAsString() const { return mIsUnread ? "true" : "false"; }
    const std::string& linkedClientApplicationId() const { return mLinkedClientApplicationId; }
    void setLinkedClientApplicationId(const std::string& v) { mLinkedClientApplicationId = v; }
    NSDate* originalPostDate() const { return mOriginalPostDate; }
    void setOriginalPostDate(NSDate* v) { mOriginalPostDate = v; }
    void setOriginalPostDateFromString(const std::string& v) { mOriginalPostDate = dateFromString(v); }

    // The newer first.
    NSComparisonResult compareByCreationDate(const OFAnnouncement* other) const;
    NSComparisonResult compareByUpdateDate(const OFAnnouncement* other) const;
    // Sticky before not sticky, then by creation date.
    NSComparisonResult compareByCreationDateAndSticky(const OFAnnouncement* other) const;

    // Marks the announcement read on the server (signed, not awaited) and
    // here: the unseen count, the last-announcement date, the notification.
    // Nothing happens when it is already read.
    void markAsRead();

    // The game's side (one delegate for the process; clearing it cancels the
    // class's requests). Sort types other than the two above keep the
    // server's order.
    static OFRequestHandle* downloadAnnouncementsAndSortBy(int sortType);
    OFRequestHandle* getPosts();
    static void setDelegate(OFAnnouncementDelegate* delegate);
    static OFAnnouncementDelegate* delegate();
    void _downloadAnnouncementsSuccess(OFPaginatedSeries* reply, NSNumber* sortType);
    void _downloadAnnouncementsFailure();
    void _getPostsSuccess(OFPaginatedSeries* reply);
    void _getPostsFailure();

private:
    std::string mBody, mLinkedClientApplicationId;
    bool mIsImportant = false, mIsUnread = false;
    Ref<NSDate> mOriginalPostDate;
};
