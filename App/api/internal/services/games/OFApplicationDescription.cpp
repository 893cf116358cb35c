/*
 * Describes to the resource layer how a game's store entry is read from and written to XML.
 * NS_IMPLEMENT_CLASS registers a setter and a getter under selector names, and dataDictionary ties
 * those names to the XML keys. A new field therefore needs both entries here as well as its
 * accessors and member in the class.
 */
#include "OFApplicationDescription.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFApplicationDescriptionService.h"

// The names given here must match those passed to sel() in dataDictionary letter for letter;
// setters end in a colon because they take an argument.
NS_IMPLEMENT_CLASS(OFApplicationDescription, OFResource,
    cls.method("setName:", &OFApplicationDescription::setName);
    cls.method("name", &OFApplicationDescription::name);
    cls.method("setIconUrl:", &OFApplicationDescription::setIconUrl);
    cls.method("iconUrl", &OFApplicationDescription::iconUrl);
    cls.method("setPrice:", &OFApplicationDescription::setPrice);
    cls.method("price", &OFApplicationDescription::price);
    cls.method("setItunesId:", &OFApplicationDescription::setItunesId);
    cls.method("itunesId", &OFApplicationDescription::itunesId);
    cls.method("setCurrentVersion:", &OFApplicationDescription::setCurrentVersion);
    cls.method("currentVersion", &OFApplicationDescription::currentVersion);
    cls.method("setBriefDescription:", &OFApplicationDescription::setBriefDescription);
    cls.method("briefDescription", &OFApplicationDescription::briefDescription);
    cls.method("setExtendedDescription:", &OFApplicationDescription::setExtendedDescription);
    cls.method("extendedDescription", &OFApplicationDescription::extendedDescription);
    cls.method("setApplicationId:", &OFApplicationDescription::setApplicationId);
    cls.method("applicationId", &OFApplicationDescription::applicationId);)

OFService* OFApplicationDescription::service() const { return OFApplicationDescriptionService::sharedInstance(); }

NSDictionary* OFApplicationDescription::dataDictionary() const {
    // The lambda runs on the first call only, and C++ makes that initialisation thread-safe. Later
    // calls, from whichever instance, return the same table.
    static NSMutableDictionary* map = [] {
        // The extra reference from retain is kept for good, since the static pointer goes on using
        // the dictionary after this call ends.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setName:"), sel("name")), "name");
        m->setObject(OFResourceField::fieldSetter(sel("setIconUrl:"), sel("iconUrl")), "icon_url");
        m->setObject(OFResourceField::fieldSetter(sel("setPrice:"), sel("price")), "price");
        m->setObject(OFResourceField::fieldSetter(sel("setItunesId:"), sel("itunesId")), "itunes_id");
        m->setObject(OFResourceField::fieldSetter(sel("setCurrentVersion:"), sel("currentVersion")), "current_version");
        // The key's word order differs from the accessor's: briefDescription is description_brief
        // in the XML, and extendedDescription below follows the same pattern.
        m->setObject(OFResourceField::fieldSetter(sel("setBriefDescription:"), sel("briefDescription")), "description_brief");
        m->setObject(OFResourceField::fieldSetter(sel("setExtendedDescription:"), sel("extendedDescription")), "description_extended");
        // Another key that differs from its property: applicationId travels as
        // client_application_id.
        m->setObject(OFResourceField::fieldSetter(sel("setApplicationId:"), sel("applicationId")), "client_application_id");
        return m;
    }();
    return map;
}
