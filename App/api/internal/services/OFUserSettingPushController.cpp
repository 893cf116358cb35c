/*
 * Maps the three texts of a settings row between a reply's elements and the object's accessors. An
 * element name leads through dataDictionary to a selector, and the class registration leads from
 * the selector to the C++ method.
 */
#include "OFUserSettingPushController.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFResourceField.h"
#include "OFUserSettingService.h"

// A new field needs its setter and getter registered here as well as an entry in dataDictionary;
// the selector strings are not checked against each other at compile time.
NS_IMPLEMENT_CLASS(OFUserSettingPushController, OFResource,
                   cls.method("setControllerName:", &OFUserSettingPushController::setControllerName);
                   cls.method("controllerName", &OFUserSettingPushController::controllerName);
                   cls.method("setSettingTitle:", &OFUserSettingPushController::setSettingTitle);
                   cls.method("settingTitle", &OFUserSettingPushController::settingTitle);
                   cls.method("setSelectorToCall:", &OFUserSettingPushController::setSelectorToCall);
                   cls.method("selectorToCall", &OFUserSettingPushController::selectorToCall);)

OFService* OFUserSettingPushController::service() const { return OFUserSettingService::sharedInstance(); }

NSDictionary* OFUserSettingPushController::dataDictionary() const {
    // Created once on the first call and retained, because the static pointer outlives the
    // autorelease pool.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setControllerName:"), sel("controllerName")), "controller_name");
        m->setObject(OFResourceField::fieldSetter(sel("setSettingTitle:"), sel("settingTitle")), "setting_title");
        m->setObject(OFResourceField::fieldSetter(sel("setSelectorToCall:"), sel("selectorToCall")), "selector_to_call");
        return m;
    }();
    return map;
}
