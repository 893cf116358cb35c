/*
 * Holds one recipient's copy of a challenge and moves it between the server's fields, the game and
 * the screens. dataDictionary ties resource keys to string setters and getters, which convert to
 * the typed members used elsewhere in the class. The game sets the result description, calls
 * completeWithResult, and can then call displayCompletionWithData, which needs the result stored
 * by that call. Requests go through OFChallengeService and are recorded under this class; their
 * replies return through the registered selectors to the one delegate shared by the process.
 */
#include "OFChallengeToUser.h"

#include <atomic>

#include "Foundation/NSMutableDictionary.h"
#include "OFChallengeService.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFRequestHandlesForModule.h"
#include "OFResourceField.h"
#include "VuzoVedev.h"

// dataDictionary and the invocations below refer to these methods by selector text, so a name
// changed here must change there too, colon included.
NS_IMPLEMENT_CLASS(OFChallengeToUser, OFResource,
    cls.method("setChallenge:", &OFChallengeToUser::setChallenge);
    cls.method("getChallenge", &OFChallengeToUser::getChallenge);
    cls.method("setRecipient:", &OFChallengeToUser::setRecipient);
    cls.method("getRecipient", &OFChallengeToUser::getRecipient);
    cls.method("setResultFromString:", &OFChallengeToUser::setResultFromString);
    cls.method("getResultAsString", &OFChallengeToUser::getResultAsString);
    cls.method("setResultDescription:", &OFChallengeToUser::setResultDescription);
    cls.method("resultDescription", &OFChallengeToUser::resultDescription);
    cls.method("setNumAttempts:", &OFChallengeToUser::setNumAttempts);
    cls.method("getNumAttemptsAsString", &OFChallengeToUser::getNumAttemptsAsString);
    cls.method("setIsCompletedFromString:", &OFChallengeToUser::setIsCompletedFromString);
    cls.method("getIsCompletedAsString", &OFChallengeToUser::getIsCompletedAsString);
    cls.method("setHasBeenViewed:", &OFChallengeToUser::setHasBeenViewed);
    cls.method("getHasBeenViewedAsString", &OFChallengeToUser::getHasBeenViewedAsString);
    cls.method("_completeSuccess", &OFChallengeToUser::_completeSuccess);
    cls.method("_completeFailure", &OFChallengeToUser::_completeFailure);
    cls.method("_rejectSuccess", &OFChallengeToUser::_rejectSuccess);
    cls.method("_rejectFailure", &OFChallengeToUser::_rejectFailure);)

OFService* OFChallengeToUser::service() const { return OFChallengeService::sharedInstance(); }

// Built on the first call and then shared by all records; it holds selectors and no record's
// values, so one map serves them all.
NSDictionary* OFChallengeToUser::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // dictionary() returns an autoreleased object; without the retain the static pointer would
        // dangle once the pool drains.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter, const char* getter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter), sel(getter)), key);
        };
        // Nested resources name their class as well, so that the reader knows what to build from
        // the "challenge" and "user" entries.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setChallenge:"), sel("getChallenge"),
                                                           OFChallenge::staticClass()),
                     "challenge");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setRecipient:"), sel("getRecipient"),
                                                           OFUser::staticClass()),
                     "user");
        add("result", "setResultFromString:", "getResultAsString");
        add("result_text", "setResultDescription:", "resultDescription");
        add("attempts", "setNumAttempts:", "getNumAttemptsAsString");
        // The key carries a completion time, but only a flag is kept: the getter gives "1" or "0",
        // and the time itself is lost.
        add("completed_at", "setIsCompletedFromString:", "getIsCompletedAsString");
        add("viewed", "setHasBeenViewed:", "getHasBeenViewedAsString");
        return m;
    }();
    return map;
}

// Reads back what getResultAsString writes. An incomplete result is written as "", which matches
// no branch here, so a fresh record stays at kChallengeIncomplete.
void OFChallengeToUser::setResultFromString(const std::string& v) {
    if (v == "win") mResult = kChallengeResultRecipientWon;
    else if (v == "lose") mResult = kChallengeResultRecipientLost;
    else if (v == "tie") mResult = kChallengeResultTie;
}

std::string OFChallengeToUser::getResultAsString() const {
    switch (mResult) {
        case kChallengeResultRecipientWon: return "win";
        case kChallengeResultRecipientLost: return "lose";
        case kChallengeResultTie: return "tie";
        default: return "";
    }
}

std::string OFChallengeToUser::getChallengeResultIconName(int result) {
    switch (result) {
        case kChallengeResultRecipientWon: return "OFChallengeIconWon.png";
        case kChallengeResultRecipientLost: return "OFChallengeIconLost.png";
        case kChallengeResultTie: return "OFChallengeIconTied.png";
        default: return "";
    }
}

// Copies the text piece by piece around each marker. For the local player "%@ scored 50" finds the
// marker at 0, appends "You", moves on to 2 and appends the rest: "You scored 50".
std::string OFChallengeToUser::formattedResultDescription() const {
    const std::string marker = "%@";
    std::size_t at = mResultDescription.find(marker);
    if (at == std::string::npos) return mResultDescription;
    // The null test must come first: it shields the two id comparisons, and it makes `you` true,
    // so name() is not reached without a recipient. The id "0" also counts as the local player.
    bool you = !mRecipient || mRecipient->resourceId() == VuzoVedev::lastLoggedInUserId() ||
               mRecipient->resourceId() == "0";
    const std::string who = you ? "You" : mRecipient->name();
    std::string out;
    std::size_t from = 0;
    // The search goes on in the source text, behind the marker just replaced, so a player name
    // that itself contains "%@" is inserted as it is and not expanded again.
    for (; at != std::string::npos; at = mResultDescription.find(marker, from)) {
        out.append(mResultDescription, from, at - from);
        out += who;
        from = at + marker.size();
    }
    out.append(mResultDescription, from, std::string::npos);
    return out;
}

namespace {
// A plain pointer without ownership: the game keeps the delegate alive, and clears it through
// setDelegate before destroying it.
std::atomic<OFChallengeToUserDelegate*> g_challengeToUserDelegate{nullptr};
}

// The new pointer is stored before the requests are cancelled, so a callback that runs during or
// after the cancelling finds no delegate and does nothing.
void OFChallengeToUser::setDelegate(OFChallengeToUserDelegate* delegate) {
    g_challengeToUserDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFChallengeToUserDelegate* OFChallengeToUser::delegate() { return g_challengeToUserDelegate; }

// The description is sent along with the result, so setResultDescription has to be called before
// this. The outcome arrives later at didCompleteChallenge or didFailCompleteChallenge.
OFRequestHandle* OFChallengeToUser::completeWithResult(int result) {
    if (result == kChallengeIncomplete) {
        OFLog(kOFLogRankDeveloperWarning, "You cannot pass kChallengeIncomplete to OFChallegeToUser's completeWithResult: method");
        return nullptr;
    }
    // Stored before the request goes out, and kept if the request fails; displayCompletionWithData
    // can therefore be called without waiting for the reply.
    mResult = result;
    OFRequestHandle* handle = OFChallengeService::submitChallengeResult(
        resourceId(), mResult, mResultDescription, OFInvocation::invocationForTarget(this, sel("_completeSuccess")),
        OFInvocation::invocationForTarget(this, sel("_completeFailure")));
    // Recorded under the class, which is how setDelegate(nullptr) finds the request to cancel it.
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

// Changes no member of the record; the answer is told only through the delegate's two reject
// callbacks.
OFRequestHandle* OFChallengeToUser::reject() {
    OFRequestHandle* handle = OFChallengeService::rejectChallenge(
        resourceId(), OFInvocation::invocationForTarget(this, sel("_rejectSuccess")),
        OFInvocation::invocationForTarget(this, sel("_rejectFailure")));
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

void OFChallengeToUser::displayCompletionWithData(NSData* resultData, const std::string& reChallengeDescription) {
    // Tests the local result alone, not whether the server has accepted it.
    if (mResult == kChallengeIncomplete) {
        OFLog(kOFLogRankDeveloperWarning, "You cannot call OFChallengeToUser's displayCompletionWithData: method without calling "
                  "completeWithResult: first");
        return;
    }
    OFChallengeService::displayChallengeCompletedModal(this, resultData, mResultDescription, reChallengeDescription);
}

bool OFChallengeToUser::writeToFile(const std::string& path) {
    return OFChallengeService::writeChallengeToUserToFile(path, this);
}

OFChallengeToUser* OFChallengeToUser::readFromFile(const std::string& path) {
    return OFChallengeService::readChallengeToUserFromFile(path);
}

void OFChallengeToUser::_completeSuccess() {
    // The pointer is read once into a local, so the test and the call use the same value even if
    // the delegate is changed in between.
    if (auto* d = delegate()) d->didCompleteChallenge(this);
}
void OFChallengeToUser::_completeFailure() {
    if (auto* d = delegate()) d->didFailCompleteChallenge(this);
}
void OFChallengeToUser::_rejectSuccess() {
    if (auto* d = delegate()) d->didRejectChallenge(this);
}
void OFChallengeToUser::_rejectFailure() {
    if (auto* d = delegate()) d->didFailRejectChallenge(this);
}
