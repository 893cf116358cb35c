/*
 * Reads forum topics from replies and keeps the indent levels of their tree in step. The field map
 * sends nested topics to setChildren, which passes levels down through setIndentLevel. Two
 * factories build topics that do not come from a reply, for announcements and suggestions.
 */
#include "OFForumTopic.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "OFResourceField.h"
#include "OFForumService.h"

NS_IMPLEMENT_CLASS(OFForumTopic, OFResource,
    cls.method("setTitle:", &OFForumTopic::setTitle);
    cls.method("title", &OFForumTopic::title);
    cls.method("setParentId:", &OFForumTopic::setParentId);
    cls.method("parentId", &OFForumTopic::parentId);
    cls.method("setThreadCountFromString:", &OFForumTopic::setThreadCountFromString);
    cls.method("getThreadCountAsString", &OFForumTopic::getThreadCountAsString);
    cls.method("setChildren:", &OFForumTopic::setChildren);
    cls.method("children", &OFForumTopic::children);)

OFService* OFForumTopic::service() const { return OFForumService::sharedInstance(); }

NSDictionary* OFForumTopic::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setTitle:"), sel("title")), "name");
        m->setObject(OFResourceField::fieldSetter(sel("setParentId:"), sel("parentId")), "parent_id");
        m->setObject(OFResourceField::fieldSetter(sel("setThreadCountFromString:"), sel("getThreadCountAsString")), "discussions_count");
        m->setObject(OFResourceField::nestedResourceArraySetter(sel("setChildren:"), sel("children")), "children");
        return m;
    }();
    return map;
}

// Nested lists may be attached before their parent has its place, so levels are worked out again
// on each attachment. A grandchild first given level 1 by its parent becomes 2 once that parent
// joins a topic at level 0.
void OFForumTopic::setChildren(NSMutableArray* children) {
    mChildren = children;
    setIndentLevel(mIndentLevel);
}

// Walks the whole subtree, so the children must not form a loop. Entries that are not topics are
// skipped, and a null list ends the walk.
void OFForumTopic::setIndentLevel(int level) {
    mIndentLevel = level;
    if (!mChildren) return;
    for (NSObject* o : *mChildren)
        if (auto* child = dynamic_cast<OFForumTopic*>(o)) child->setIndentLevel(level + 1);
}

OFForumTopic* OFForumTopic::announcementsTopic() {
    OFForumTopic* t = NSCreate<OFForumTopic>();
    t->setResourceId("announcements");
    t->setTitle("Announcements");
    return t;
}

// A given id is used as it is. Otherwise a stored text is taken directly and a stored number in
// decimal, so 12 becomes "12"; if it is neither, the topic's id stays empty.
OFForumTopic* OFForumTopic::suggestionsTopic(const std::string& forumId) {
    OFForumTopic* t = NSCreate<OFForumTopic>();
    std::string id = forumId;
    if (id.empty()) {
        // The stored id may be a number or a text.
        if (auto* s = dynamic_cast<NSString*>(VuzoVedev::suggestionsForumId())) id = s->string();
        else if (auto* n = dynamic_cast<NSNumber*>(VuzoVedev::suggestionsForumId())) id = std::to_string(n->longLongValue());
    }
    t->setResourceId(id);
    t->setTitle("Suggestions");
    return t;
}
