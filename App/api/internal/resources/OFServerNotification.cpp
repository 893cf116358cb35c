/*
 * Ties the XML elements of a server notice to the accessors of its class by selector name. The
 * class registration makes each setter and getter callable by selector, and the field map then
 * names the same selectors for each element. A new field therefore needs its accessor, a
 * registration and a map entry, with identical spelling in all three.
 */
#include "OFServerNotification.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFResourceField.h"
#include "OFServerNotificationService.h"

// Stringizes both names, so (text, setText) registers "setText:" and "text". The colon belongs to
// the setter's selector and must appear in the map's string too.
#define OF_FIELD_METHODS(name, setter) \
    cls.method(#setter ":", &OFServerNotification::setter); cls.method(#name, &OFServerNotification::name);

NS_IMPLEMENT_CLASS(OFServerNotification, OFResource,
                   OF_FIELD_METHODS(showDefaultNotification, setShowDefaultNotification)
                   OF_FIELD_METHODS(text, setText) OF_FIELD_METHODS(detail, setDetail)
                   OF_FIELD_METHODS(backgroundDefaultImage, setBackgroundDefaultImage)
                   OF_FIELD_METHODS(backgroundImage, setBackgroundImage)
                   OF_FIELD_METHODS(iconDefaultImage, setIconDefaultImage)
                   OF_FIELD_METHODS(iconImage, setIconImage)
                   OF_FIELD_METHODS(statusDefaultImage, setStatusDefaultImage)
                   OF_FIELD_METHODS(statusImage, setStatusImage) OF_FIELD_METHODS(score, setScore)
                   OF_FIELD_METHODS(inputTab, setInputTab)
                   OF_FIELD_METHODS(inputControllerName, setInputControllerName))
#undef OF_FIELD_METHODS

OFService* OFServerNotification::service() const { return OFServerNotificationService::sharedInstance(); }

// The lambda runs on the first call only, and C++ makes the initialisation of a local static safe
// across threads; later calls return the same dictionary, so callers must not change it.
NSDictionary* OFServerNotification::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // The extra retain is never balanced, which keeps the map alive after the autorelease pool
        // of the first call drains.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter, const char* getter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter), sel(getter)), key);
        };
        add("showDefaultNotification", "setShowDefaultNotification:", "showDefaultNotification");
        add("text", "setText:", "text");
        add("detail", "setDetail:", "detail");
        // The element says "back" where the accessors say "background", here and in the next
        // entry; the key has to stay as the server spells it.
        add("backDefaultImage", "setBackgroundDefaultImage:", "backgroundDefaultImage");
        add("backImage", "setBackgroundImage:", "backgroundImage");
        add("iconDefaultImage", "setIconDefaultImage:", "iconDefaultImage");
        add("iconImage", "setIconImage:", "iconImage");
        add("statusDefaultImage", "setStatusDefaultImage:", "statusDefaultImage");
        add("statusImage", "setStatusImage:", "statusImage");
        add("score", "setScore:", "score");
        add("inputTab", "setInputTab:", "inputTab");
        add("inputControllerName", "setInputControllerName:", "inputControllerName");
        return m;
    }();
    return map;
}
