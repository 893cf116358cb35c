/*
 * Maps the XML field "name" to the queue's name through registered selectors. The map is built
 * once and retained, so that it outlives the autorelease pool of the first call.
 */
#include "OFPresenceQueue.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFPresenceQueue, OFResource,
    cls.method("setName:", &OFPresenceQueue::setName);
    cls.method("name", &OFPresenceQueue::name);)

NSDictionary* OFPresenceQueue::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setName:"), sel("name")), "name");
        return m;
    }();
    return map;
}
