/*
 * Registers the url accessors and maps the one server field to them; the map is built on first
 * use, retained, and shared by all image addresses, which belong to the social notification
 * service.
 */
#include "OFImageUrl.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFResourceField.h"
#include "OFSocialNotificationService.h"

NS_IMPLEMENT_CLASS(OFImageUrl, OFResource, cls.method("setUrl:", &OFImageUrl::setUrl); cls.method("url", &OFImageUrl::url);)

OFService* OFImageUrl::service() const { return OFSocialNotificationService::sharedInstance(); }

NSDictionary* OFImageUrl::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setUrl:"), sel("url")), "url");
        return m;
    }();
    return map;
}
