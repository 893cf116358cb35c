/*
 * Holds the state of one subscription and converts between typed values and the text of the
 * server's fields. A FromString setter stores its result in the same member that the typed
 * accessor reads, so both routes see one state. The type number decides which of the two kinds the
 * object is; the nested thread and conversation are stored independently of it, so setting one of
 * them does not change the type.
 */
#pragma once
// A forum thread or conversation the player follows ("subscription").
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSDate.h"
#include "OFResource.h"
#include "OFConversation.h"
#include "OFForumThread.h"
#include "OFUser.h"

class OFSubscription : public OFResource {
    NS_CLASS(OFSubscription, OFResource)

    static std::string getResourceName() { return "subscription"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    OFUser* otherUser() const { return mOtherUser; }
    void setOtherUser(OFUser* v) { mOtherUser = v; }
    OFForumThread* discussion() const { return mDiscussion; }
    void setDiscussion(OFForumThread* v) { mDiscussion = v; }
    OFConversation* conversation() const { return mConversation; }
    void setConversation(OFConversation* v) { mConversation = v; }
    const std::string& discussionId() const { return mDiscussionId; }
    void setDiscussionId(const std::string& v) { mDiscussionId = v; }
    const std::string& summary() const { return mSummary; }
    void setSummary(const std::string& v) { mSummary = v; }
    const std::string& title() const { return mTitle; }
    void setTitle(const std::string& v) { mTitle = v; }
    NSDate* lastActivity() const { return mLastActivity; }
    void setLastActivity(NSDate* v) { mLastActivity = v; }
    // The text is converted on the way in and not kept; lastActivityAsString formats the stored
    // date afresh.
    void setLastActivityFromString(const std::string& v) { mLastActivity = dateFromString(v); }
    std::string lastActivityAsString() const { return stringFromDate(mLastActivity); }
    NSDate* lastViewed() const { return mLastViewed; }
    void setLastViewed(NSDate* v) { mLastViewed = v; }
    void setLastViewedFromString(const std::string& v) { mLastViewed = dateFromString(v); }
    std::string lastViewedAsString() const { return stringFromDate(mLastViewed); }
    int unreadCount() const { return mUnreadCount; }
    void setUnreadCount(int v) { mUnreadCount = v; }
    // Replaces the count with the parsed number. The getter below writes it back in decimal, so 12
    // becomes "12".
    void setUnreadCountFromString(const std::string& v) { mUnreadCount = intFromString(v); }
    std::string getUnreadCountAsString() const { return std::to_string(mUnreadCount); }
    bool locked() const { return mLocked; }
    void setLocked(bool v) { mLocked = v; }
    void setLockedFromString(const std::string& v) { mLocked = boolFromString(v); }
    // Written as a digit, not a word: true gives "1" and false gives "0".
    std::string getLockedAsString() const { return mLocked ? "1" : "0"; }
    const std::string& topicId() const { return mTopicId; }
    void setTopicId(const std::string& v) { mTopicId = v; }
    // 0 forum thread, 1 conversation.
    int type() const { return mType; }
    // Stores the number unchecked, so callers keep to 0 or 1, the two values the tests below
    // recognise.
    void setType(int v) { mType = v; }
    // "Forum" or "Conversation"; any other text leaves the type as it is.
    void setTypeFromString(const std::string& v);
    // Despite its name it makes the text from the number: 1 gives "Conversation", and 0, the
    // initial value, gives "Forum".
    std::string typeFromString() const { return mType == 1 ? "Conversation" : "Forum"; }
    bool isForumThread() const { return mType == 0; }
    bool isConversation() const { return mType == 1; }

private:
    // A new object counts as a forum thread until setType or setTypeFromString says otherwise.
    int mType = 0;
public:

private:
    Ref<OFUser> mOtherUser;
    Ref<OFForumThread> mDiscussion;
    Ref<OFConversation> mConversation;
    std::string mDiscussionId;
    std::string mSummary;
    std::string mTitle;
    Ref<NSDate> mLastActivity;
    Ref<NSDate> mLastViewed;
    int mUnreadCount = 0;
    bool mLocked = false;
    std::string mTopicId;
};
