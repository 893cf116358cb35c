/*
 * Sends a challenge and fetches its game data, reporting both to one process-wide delegate. Each
 * request targets the challenge itself, so the delegate learns which one an answer belongs to.
 * Challenges read from a reply are filled through the field map, while the game makes its own with
 * initWithDefinition. The handles are registered under the class, so clearing the delegate cancels
 * the requests of all challenges, not of one.
 */
#include "OFChallenge.h"

#include <atomic>

#include "Foundation/NSMutableDictionary.h"
#include "OFChallengeService.h"
#include "OFChallengeToUser.h"
#include "OFInvocation.h"
#include "OFRequestHandlesForModule.h"
#include "OFResourceField.h"

// The field map and the invocations below find these methods by selector text, so a renamed
// selector must change in both places.
NS_IMPLEMENT_CLASS(OFChallenge, OFResource,
    cls.method("setChallengeDefinition:", &OFChallenge::setChallengeDefinition);
    cls.method("getChallengeDefinition", &OFChallenge::getChallengeDefinition);
    cls.method("setChallenger:", &OFChallenge::setChallenger); cls.method("getChallenger", &OFChallenge::getChallenger);
    cls.method("setChallengeDescription:", &OFChallenge::setChallengeDescription);
    cls.method("challengeDescription", &OFChallenge::challengeDescription);
    cls.method("setUserMessage:", &OFChallenge::setUserMessage); cls.method("userMessage", &OFChallenge::userMessage);
    cls.method("setDataUrl:", &OFChallenge::setDataUrl); cls.method("challengeDataUrl", &OFChallenge::challengeDataUrl);
    cls.method("setHiddenText:", &OFChallenge::setHiddenText); cls.method("hiddenText", &OFChallenge::hiddenText);
    cls.method("_sendChallengeSuccess", &OFChallenge::_sendChallengeSuccess);
    cls.method("_sendChallengeFailure", &OFChallenge::_sendChallengeFailure);
    cls.method("_downloadChallengeDataSuccess:", &OFChallenge::_downloadChallengeDataSuccess);
    cls.method("_downloadChallengeDataFailure", &OFChallenge::_downloadChallengeDataFailure);)

OFService* OFChallenge::service() const { return OFChallengeService::sharedInstance(); }

NSDictionary* OFChallenge::dataDictionary() const {
    // One map serves all challenges; the retain keeps it for the life of the process.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter, const char* getter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter), sel(getter)), key);
        };
        // These two fields hold whole resources, so each names the class to build. The challenger
        // arrives under the key "user".
        m->setObject(OFResourceField::nestedResourceSetter(sel("setChallengeDefinition:"), sel("getChallengeDefinition"),
                                                           OFChallengeDefinition::staticClass()),
                     "challenge_definition");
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

// Sets what the game supplies; the user message and hidden text stay empty until their setters are
// called. When init fails, nothing is stored.
bool OFChallenge::initWithDefinition(OFChallengeDefinition* definition, const std::string& description, NSData* data) {
    if (!init()) return false;
    mDefinition = definition;
    mDescription = description;
    mData = data;
    return true;
}

// Looks at the URL alone. "/empty.blob" gives false and "/a.blob" gives true, while a challenge
// the game made with its own data gives false as long as no URL is set.
bool OFChallenge::usesChallengeData() const { return !mDataUrl.empty() && mDataUrl != "/empty.blob"; }

namespace {
std::atomic<OFChallengeSendDelegate*> g_challengeDelegate{nullptr};
}

void OFChallenge::setDelegate(OFChallengeSendDelegate* delegate) {
    // Stored before the cancelling, so a callback that the cancelling sets off already finds null.
    // The pointer is not owned: the delegate must be cleared before it is destroyed.
    g_challengeDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFChallengeSendDelegate* OFChallenge::delegate() { return g_challengeDelegate; }

OFRequestHandle* OFChallenge::sendChallenge(const std::vector<std::string>& userIds, OFChallengeToUser* answered) {
    // A missing definition or answered challenge is passed on as an empty id, so neither has to be
    // set for the call to be made.
    OFRequestHandle* handle = OFChallengeService::sendChallenge(
        mDefinition ? mDefinition->resourceId() : std::string(), mDescription, mData, mUserMessage, mHiddenText,
        userIds, answered ? answered->resourceId() : std::string(),
        OFInvocation::invocationForTarget(this, sel("_sendChallengeSuccess")),
        OFInvocation::invocationForTarget(this, sel("_sendChallengeFailure")));
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

// Hands over only the definition id, description and data. A user message or hidden text set on
// this object is not passed to the screen, and no handle comes back to cancel.
void OFChallenge::displayAndSendChallenge() {
    OFChallengeService::displaySendChallengeModal(mDefinition ? mDefinition->resourceId() : std::string(), mDescription,
                                                  mData);
}

// Passes the URL on unchecked, even when it is empty or "/empty.blob"; usesChallengeData tells
// beforehand whether there is something to fetch.
OFRequestHandle* OFChallenge::downloadChallengeData() {
    OFRequestHandle* handle = OFChallengeService::downloadChallengeData(
        mDataUrl, OFInvocation::invocationForTarget(this, sel("_downloadChallengeDataSuccess:")),
        OFInvocation::invocationForTarget(this, sel("_downloadChallengeDataFailure")));
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

void OFChallenge::_sendChallengeSuccess() {
    if (auto* d = delegate()) d->didSendChallenge(this);
}
void OFChallenge::_sendChallengeFailure() {
    if (auto* d = delegate()) d->didFailSendChallenge(this);
}
// The data goes to the delegate only. mData is left as it was, so challengeData() does not return
// the download.
void OFChallenge::_downloadChallengeDataSuccess(NSData* data) {
    if (auto* d = delegate()) d->didDownloadChallengeData(data, this);
}
void OFChallenge::_downloadChallengeDataFailure() {
    if (auto* d = delegate()) d->didFailDownloadChallengeData(this);
}
