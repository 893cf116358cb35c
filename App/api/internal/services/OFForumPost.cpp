/*
 * Maps a post's reply fields to its author, body and conversation flag through selectors
 * registered with the class. The author is a nested user resource, and setAuthor stores null when
 * given an object of another class, so readers of author must allow for null.
 */
#include "OFForumPost.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFForumPost, OFResource,
    cls.method("setAuthor:", &OFForumPost::setAuthor);
    cls.method("author", &OFForumPost::author);
    cls.method("setBody:", &OFForumPost::setBody);
    cls.method("body", &OFForumPost::body);
    cls.method("setIsDiscussionConversation:", &OFForumPost::setIsDiscussionConversationFromString);
    cls.method("getIsDiscussionConversationAsString", &OFForumPost::getIsDiscussionConversationAsString);)

void OFForumPost::setAuthor(NSObject* user) { mAuthor = dynamic_cast<OFUser*>(user); }

NSDictionary* OFForumPost::dataDictionary() const {
    // Built once and shared by all posts; the retain keeps it alive beyond the first caller's
    // autorelease pool.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::nestedResourceSetter(sel("setAuthor:"), sel("author"), OFUser::staticClass()),
                     "user");
        m->setObject(OFResourceField::fieldSetter(sel("setBody:"), sel("body")), "body");
        // The flag travels as text: the getter gives "true" or "false".
        m->setObject(OFResourceField::fieldSetter(sel("setIsDiscussionConversation:"),
                                                  sel("getIsDiscussionConversationAsString")),
                     "is_discussion_conversation");
        return m;
    }();
    return map;
}
