/*
 * Describes how a challenge definition is filled from a reply: dataDictionary pairs each key with
 * a setter and getter selector, and the class registration binds those selectors to methods. The
 * two lists have to agree, as the link between them is by name only.
 */
#include "OFChallengeDefinition.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFChallengeDefinitionService.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFChallengeDefinition, OFResource,
    cls.method("setTitle:", &OFChallengeDefinition::setTitle); cls.method("title", &OFChallengeDefinition::title);
    cls.method("setClientApplicationId:", &OFChallengeDefinition::setClientApplicationId);
    cls.method("clientApplicationId", &OFChallengeDefinition::clientApplicationId);
    cls.method("setIconUrl:", &OFChallengeDefinition::setIconUrl); cls.method("iconUrl", &OFChallengeDefinition::iconUrl);
    cls.method("setMultiAttempt:", &OFChallengeDefinition::setMultiAttemptFromString);
    cls.method("getMultiAttemptAsString", &OFChallengeDefinition::getMultiAttemptAsString);)

OFService* OFChallengeDefinition::service() const { return OFChallengeDefinitionService::sharedInstance(); }

NSDictionary* OFChallengeDefinition::dataDictionary() const {
    // Runs once; the retain keeps the map alive for the static pointer after the autorelease pool
    // drains.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter, const char* getter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter), sel(getter)), key);
        };
        add("name", "setTitle:", "title");
        add("client_application_id", "setClientApplicationId:", "clientApplicationId");
        add("image_url", "setIconUrl:", "iconUrl");
        // The selector setMultiAttempt: is bound to setMultiAttemptFromString, so the flag crosses
        // this map as text in both directions.
        add("multi_attempt", "setMultiAttempt:", "getMultiAttemptAsString");
        return m;
    }();
    return map;
}
