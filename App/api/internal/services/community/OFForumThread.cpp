/*
 * Makes forum threads readable from server replies. The class block registers the accessors by
 * selector name, and one shared field map links each server field to a setter and getter from that
 * list. Adding a field takes both steps, since the map finds methods by name. The map sits in a
 * static function so that subclasses can start from it without an instance.
 */
#include "OFForumThread.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFForumService.h"

NS_IMPLEMENT_CLASS(OFForumThread, OFResource,
    cls.method("setLastPostAuthor:", &OFForumThread::setLastPostAuthor);
    cls.method("lastPostAuthor", &OFForumThread::lastPostAuthor);
    cls.method("setTitle:", &OFForumThread::setTitle);
    cls.method("title", &OFForumThread::title);
    cls.method("setDateFromString:", &OFForumThread::setDateFromString);
    cls.method("dateAsString", &OFForumThread::dateAsString);
    cls.method("setIsLockedFromString:", &OFForumThread::setIsLockedFromString);
    cls.method("getIsLockedAsString", &OFForumThread::getIsLockedAsString);
    cls.method("setPostCountFromString:", &OFForumThread::setPostCountFromString);
    cls.method("getPostCountAsString", &OFForumThread::getPostCountAsString);
    cls.method("setIsStickyFromString:", &OFForumThread::setIsStickyFromString);
    cls.method("getIsStickyAsString", &OFForumThread::getIsStickyAsString);
    cls.method("setIsSubscribedFromString:", &OFForumThread::setIsSubscribedFromString);
    cls.method("getIsSubscribedAsString", &OFForumThread::getIsSubscribedAsString);)

OFService* OFForumThread::service() const { return OFForumService::sharedInstance(); }

// Virtual entry point for the resource layer; a subclass can override it and still reach the base
// fields through threadDataDictionary.
NSDictionary* OFForumThread::dataDictionary() const { return threadDataDictionary(); }

// Created once and retained for the life of the program. The same object is handed out on each
// call, so an entry added to it would apply to plain threads too; an extended map belongs in a
// dictionary of its own.
NSDictionary* OFForumThread::threadDataDictionary() {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::nestedResourceSetter(sel("setLastPostAuthor:"), sel("lastPostAuthor"), OFUser::staticClass()), "user");
        // The server's names differ from the members here: subject fills the title, and updated_at
        // fills the date, which is thus the last change and not the creation.
        m->setObject(OFResourceField::fieldSetter(sel("setTitle:"), sel("title")), "subject");
        m->setObject(OFResourceField::fieldSetter(sel("setDateFromString:"), sel("dateAsString")), "updated_at");
        m->setObject(OFResourceField::fieldSetter(sel("setIsLockedFromString:"), sel("getIsLockedAsString")), "locked");
        m->setObject(OFResourceField::fieldSetter(sel("setPostCountFromString:"), sel("getPostCountAsString")), "posts_count");
        m->setObject(OFResourceField::fieldSetter(sel("setIsStickyFromString:"), sel("getIsStickyAsString")), "sticky");
        m->setObject(OFResourceField::fieldSetter(sel("setIsSubscribedFromString:"), sel("getIsSubscribedAsString")), "subscribed");
        return m;
    }();
    return map;
}
