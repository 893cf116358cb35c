/*
 * Registers the conversation's accessors under selector names and maps the server's field names to
 * those selectors, so that a reply can fill the object. The map refers to methods by name, so a
 * selector used there needs its registration in the class block. Both user fields end in one
 * setter, which sorts out who the other player is.
 */
#include "OFConversation.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFConversationService.h"

NS_IMPLEMENT_CLASS(OFConversation, OFResource,
    cls.method("setOtherUserUnlessLocal:", &OFConversation::setOtherUserUnlessLocal);
    cls.method("setOtherUserUnlessLocal:", &OFConversation::setOtherUserUnlessLocal);
    cls.method("otherUser", &OFConversation::otherUser);
    cls.method("setSubject:", &OFConversation::setSubject);
    cls.method("subject", &OFConversation::subject);
    cls.method("setLastMessageAtFromString:", &OFConversation::setLastMessageAtFromString);
    cls.method("lastMessageAtAsString", &OFConversation::lastMessageAtAsString);
    cls.method("setMessageCountFromString:", &OFConversation::setMessageCountFromString);
    cls.method("getMessageCountAsString", &OFConversation::getMessageCountAsString);)

OFService* OFConversation::service() const { return OFConversationService::sharedInstance(); }

// Built on the first call and then shared by all conversations; the retain keeps the dictionary
// alive for the static pointer.
NSDictionary* OFConversation::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::nestedResourceSetter(sel("setOtherUserUnlessLocal:"), nullptr, OFUser::staticClass()), "user");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setOtherUserUnlessLocal:"), sel("otherUser"), OFUser::staticClass()), "other_user");
        m->setObject(OFResourceField::fieldSetter(sel("setSubject:"), sel("subject")), "subject");
        m->setObject(OFResourceField::fieldSetter(sel("setLastMessageAtFromString:"), sel("lastMessageAtAsString")), "updated_at");
        m->setObject(OFResourceField::fieldSetter(sel("setMessageCountFromString:"), sel("getMessageCountAsString")), "posts_count");
        return m;
    }();
    return map;
}

// Null and the signed-in player leave the stored user as it is, so the order of the two fields
// does not matter. With player 7 signed in, user 7 and other_user 9 give 9, and so do user 9 and
// other_user 7.
void OFConversation::setOtherUserUnlessLocal(OFUser* user) {
    if (!user || user->resourceId() == VuzoVedev::lastLoggedInUserId()) return;
    mOtherUser = user;
}
