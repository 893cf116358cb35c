/*
 * Registers the accessors of a news item under selector names and ties each reply key to a setter
 * and getter pair. A selector in the field map has to be spelled as in the registration, colon
 * included, because the two are linked by name.
 */
#include "OFGameDiscoveryNewsItem.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFGameDiscoveryService.h"

NS_IMPLEMENT_CLASS(OFGameDiscoveryNewsItem, OFResource,
    cls.method("setIconUrl:", &OFGameDiscoveryNewsItem::setIconUrl);
    cls.method("iconUrl", &OFGameDiscoveryNewsItem::iconUrl);
    cls.method("setTitle:", &OFGameDiscoveryNewsItem::setTitle);
    cls.method("title", &OFGameDiscoveryNewsItem::title);
    cls.method("setSubtitle:", &OFGameDiscoveryNewsItem::setSubtitle);
    cls.method("subtitle", &OFGameDiscoveryNewsItem::subtitle);)

OFService* OFGameDiscoveryNewsItem::service() const { return OFGameDiscoveryService::sharedInstance(); }

NSDictionary* OFGameDiscoveryNewsItem::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // The map is built on the first call and then shared by all instances; the extra retain
        // keeps it alive for the static pointer.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setIconUrl:"), sel("iconUrl")), "icon_url");
        m->setObject(OFResourceField::fieldSetter(sel("setTitle:"), sel("title")), "title");
        m->setObject(OFResourceField::fieldSetter(sel("setSubtitle:"), sel("subtitle")), "subtitle");
        return m;
    }();
    return map;
}
