/*
 * Describes to the resource layer how a post is read from a reply: the class block registers
 * accessors by selector name, and the field map ties server fields to them. The author is a nested
 * user resource, while the other fields arrive as text. A post names the forum service as its own,
 * even when it belongs to a conversation.
 */
#include "OFForumPost.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFForumService.h"

NS_IMPLEMENT_CLASS(OFForumPost, OFResource,
    cls.method("setAuthor:", &OFForumPost::setAuthor);
    cls.method("author", &OFForumPost::author);
    cls.method("setBody:", &OFForumPost::setBody);
    cls.method("body", &OFForumPost::body);
    cls.method("setDateFromString:", &OFForumPost::setDateFromString);
    cls.method("dateAsString", &OFForumPost::dateAsString);
    cls.method("setDiscussionId:", &OFForumPost::setDiscussionId);
    cls.method("discussionId", &OFForumPost::discussionId);
    cls.method("setIsDiscussionConversationFromString:", &OFForumPost::setIsDiscussionConversationFromString);)

OFService* OFForumPost::service() const { return OFForumService::sharedInstance(); }

// One map, made on first use and retained for the static pointer, serves all posts. The
// conversation flag has a setter but no getter selector, so the map gives no way to read it back.
NSDictionary* OFForumPost::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::nestedResourceSetter(sel("setAuthor:"), sel("author"), OFUser::staticClass()), "user");
        m->setObject(OFResourceField::fieldSetter(sel("setBody:"), sel("body")), "body");
        m->setObject(OFResourceField::fieldSetter(sel("setDateFromString:"), sel("dateAsString")), "created_at");
        m->setObject(OFResourceField::fieldSetter(sel("setDiscussionId:"), sel("discussionId")), "discussion_id");
        m->setObject(OFResourceField::fieldSetter(sel("setIsDiscussionConversationFromString:"), nullptr), "is_discussion_conversation");
        return m;
    }();
    return map;
}
