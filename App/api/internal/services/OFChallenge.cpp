/*
 * Describes how a challenge is filled, either from a server reply or locally from a definition, a
 * text and data. For replies, dataDictionary names a setter and getter selector per key, and the
 * class registration binds those names to methods. The definition and the challenger are nested
 * resources with classes of their own; the other fields are plain values.
 */
#include "OFChallenge.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFChallengeService.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFChallenge, OFResource,
    cls.method("setChallengeDefinition:", &OFChallenge::setChallengeDefinition);
    cls.method("getChallengeDefinition", &OFChallenge::getChallengeDefinition);
    cls.method("setChallenger:", &OFChallenge::setChallenger); cls.method("getChallenger", &OFChallenge::getChallenger);
    cls.method("setChallengeDescription:", &OFChallenge::setChallengeDescription);
    cls.method("challengeDescription", &OFChallenge::challengeDescription);
    cls.method("setUserMessage:", &OFChallenge::setUserMessage); cls.method("userMessage", &OFChallenge::userMessage);
    cls.method("setDataUrl:", &OFChallenge::setDataUrl); cls.method("challengeDataUrl", &OFChallenge::challengeDataUrl);
    cls.method("setHiddenText:", &OFChallenge::setHiddenText); cls.method("hiddenText", &OFChallenge::hiddenText);)

OFService* OFChallenge::service() const { return OFChallengeService::sharedInstance(); }

NSDictionary* OFChallenge::dataDictionary() const {
    // The dictionary is retained because the static pointer outlives the autorelease pool of the
    // first call. Later calls return the same map, so a change to it would affect every challenge.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter, const char* getter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter), sel(getter)), key);
        };
        m->setObject(OFResourceField::nestedResourceSetter(sel("setChallengeDefinition:"), sel("getChallengeDefinition"),
                                                           OFChallengeDefinition::staticClass()),
                     "challenge_definition");
        // The challenger arrives under the key "user", not under the name of its setter.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setChallenger:"), sel("getChallenger"),
                                                           OFUser::staticClass()),
                     "user");
        add("description", "setChallengeDescription:", "challengeDescription");
        add("user_message", "setUserMessage:", "userMessage");
        add("user_data_url", "setDataUrl:", "challengeDataUrl");
        add("hidden_text", "setHiddenText:", "hiddenText");
        return m;
    }();
    return map;
}

bool OFChallenge::initWithDefinition(OFChallengeDefinition* definition, const std::string& description, NSData* data) {
    if (!init()) return false;
    // Reached only after the base init has succeeded; the data url is not set here.
    mDefinition = definition;
    mDescription = description;
    mData = data;
    return true;
}

// Looks at the url alone, so data handed to initWithDefinition does not count. An empty url and
// "/empty.blob" both give false; "/blobs/7" would give true.
bool OFChallenge::usesChallengeData() const { return !mDataUrl.empty() && mDataUrl != "/empty.blob"; }
