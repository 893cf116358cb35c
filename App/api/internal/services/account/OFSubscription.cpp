/*
 * Ties a subscription's server fields to accessors, so that generic resource code can fill the
 * object and write it out by name. The class registration publishes the field accessors under
 * selector names, and dataDictionary pairs those selectors with the server's field names, so the
 * two lists have to agree. Dates, the unread count, the lock and the type go through accessors
 * that convert from and to text, while the user, the thread and the conversation are nested
 * resources with classes of their own.
 */
#include "OFSubscription.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFSubscriptionService.h"

// A selector used in dataDictionary has to be registered here with the same spelling, colon
// included: the setters take one argument and end in a colon, the getters take none.
NS_IMPLEMENT_CLASS(OFSubscription, OFResource,
    cls.method("setOtherUser:", &OFSubscription::setOtherUser);
    cls.method("otherUser", &OFSubscription::otherUser);
    cls.method("setDiscussion:", &OFSubscription::setDiscussion);
    cls.method("discussion", &OFSubscription::discussion);
    cls.method("setConversation:", &OFSubscription::setConversation);
    cls.method("conversation", &OFSubscription::conversation);
    cls.method("setDiscussionId:", &OFSubscription::setDiscussionId);
    cls.method("discussionId", &OFSubscription::discussionId);
    cls.method("setSummary:", &OFSubscription::setSummary);
    cls.method("summary", &OFSubscription::summary);
    cls.method("setTitle:", &OFSubscription::setTitle);
    cls.method("title", &OFSubscription::title);
    cls.method("setLastActivityFromString:", &OFSubscription::setLastActivityFromString);
    cls.method("lastActivityAsString", &OFSubscription::lastActivityAsString);
    cls.method("setLastViewedFromString:", &OFSubscription::setLastViewedFromString);
    cls.method("lastViewedAsString", &OFSubscription::lastViewedAsString);
    cls.method("setUnreadCountFromString:", &OFSubscription::setUnreadCountFromString);
    cls.method("getUnreadCountAsString", &OFSubscription::getUnreadCountAsString);
    cls.method("setLockedFromString:", &OFSubscription::setLockedFromString);
    cls.method("getLockedAsString", &OFSubscription::getLockedAsString);
    cls.method("setTopicId:", &OFSubscription::setTopicId);
    cls.method("topicId", &OFSubscription::topicId);
    cls.method("setTypeFromString:", &OFSubscription::setTypeFromString);
    cls.method("typeFromString", &OFSubscription::typeFromString);)

OFService* OFSubscription::service() const { return OFSubscriptionService::sharedInstance(); }

// The map is built on the first call and then shared by all subscriptions, so callers must treat
// it as read-only.
NSDictionary* OFSubscription::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // By the Foundation convention dictionary() returns an object the caller does not own. The
        // retain keeps it alive for the static pointer, and nothing here releases it.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::nestedResourceSetter(sel("setOtherUser:"), sel("otherUser"), OFUser::staticClass()), "user");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setDiscussion:"), sel("discussion"), OFForumThread::staticClass()), "discussion");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setConversation:"), sel("conversation"), OFConversation::staticClass()), "conversation");
        // The id is a plain field of its own beside the nested discussion, so either can be set
        // without the other.
        m->setObject(OFResourceField::fieldSetter(sel("setDiscussionId:"), sel("discussionId")), "discussion_id");
        m->setObject(OFResourceField::fieldSetter(sel("setSummary:"), sel("summary")), "summary");
        m->setObject(OFResourceField::fieldSetter(sel("setTitle:"), sel("title")), "title");
        // The server's updated_at is what this class calls the last activity.
        m->setObject(OFResourceField::fieldSetter(sel("setLastActivityFromString:"), sel("lastActivityAsString")), "updated_at");
        m->setObject(OFResourceField::fieldSetter(sel("setLastViewedFromString:"), sel("lastViewedAsString")), "last_viewed_at");
        m->setObject(OFResourceField::fieldSetter(sel("setUnreadCountFromString:"), sel("getUnreadCountAsString")), "unread_count");
        m->setObject(OFResourceField::fieldSetter(sel("setLockedFromString:"), sel("getLockedAsString")), "locked");
        m->setObject(OFResourceField::fieldSetter(sel("setTopicId:"), sel("topicId")), "topic_id");
        m->setObject(OFResourceField::fieldSetter(sel("setTypeFromString:"), sel("typeFromString")), "discussion_type");
        return m;
    }();
    return map;
}

void OFSubscription::setTypeFromString(const std::string& v) {
    // The comparison is exact: "Conversation" gives 1, while "conversation" matches neither
    // branch, so a fresh object stays at 0.
    if (v == "Forum") mType = 0;
    else if (v == "Conversation") mType = 1;
}
