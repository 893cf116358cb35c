/*
 * Maps a newsletter subscription's two nested players, the subscriber and the developer, to and
 * from their elements. Both are read as OFUser, so only the element name decides which setter
 * receives the object.
 */
#include "OFNewsletterSubscription.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFResourceField.h"
#include "OFUserSettingService.h"

NS_IMPLEMENT_CLASS(OFNewsletterSubscription, OFResource, cls.method("setUser:", &OFNewsletterSubscription::setUser);
                   cls.method("user", &OFNewsletterSubscription::user);
                   cls.method("setDeveloper:", &OFNewsletterSubscription::setDeveloper);
                   cls.method("developer", &OFNewsletterSubscription::developer);)

OFService* OFNewsletterSubscription::service() const { return OFUserSettingService::sharedInstance(); }

NSDictionary* OFNewsletterSubscription::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // Each nested entry also names a getter, which lets the player be reached for writing as
        // well as reading.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setUser:"), sel("user"), OFUser::staticClass()), "user");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setDeveloper:"), sel("developer"), OFUser::staticClass()),
                     "developer");
        return m;
    }();
    return map;
}
