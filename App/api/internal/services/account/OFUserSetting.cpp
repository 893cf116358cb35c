/*
 * Maps the four text fields of a player's setting to their accessors: the registration gives each
 * accessor a selector name, and dataDictionary pairs these names with the server's field names.
 * All four are kept as text, so no conversion takes place here.
 */
#include "OFUserSetting.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFResourceField.h"
#include "OFUserSettingService.h"

NS_IMPLEMENT_CLASS(OFUserSetting, OFResource, cls.method("setName:", &OFUserSetting::setName);
                   cls.method("name", &OFUserSetting::name); cls.method("setValue:", &OFUserSetting::setValue);
                   cls.method("value", &OFUserSetting::value);
                   cls.method("setValueType:", &OFUserSetting::setValueType);
                   cls.method("valueType", &OFUserSetting::valueType); cls.method("setKey:", &OFUserSetting::setKey);
                   cls.method("key", &OFUserSetting::key);)

OFService* OFUserSetting::service() const { return OFUserSettingService::sharedInstance(); }

NSDictionary* OFUserSetting::dataDictionary() const {
    // Built once, on the first call, and then shared by all settings; the retain lets the
    // dictionary outlive the call that made it.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setName:"), sel("name")), "name");
        m->setObject(OFResourceField::fieldSetter(sel("setValue:"), sel("value")), "value");
        m->setObject(OFResourceField::fieldSetter(sel("setValueType:"), sel("valueType")), "value_type");
        m->setObject(OFResourceField::fieldSetter(sel("setKey:"), sel("key")), "key");
        return m;
    }();
    return map;
}
