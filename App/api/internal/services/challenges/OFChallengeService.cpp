/*
 * Handles challenges between players: it lists, sends, answers and declines them, downloads their
 * data, stores records as XML and opens their screens. The list and update methods share one path:
 * find the running service, collect parameters in a query writer, then pass both invocations on
 * with the request. A received challenge starts from an id, which is checked before the record is
 * fetched; a handler registered on the service then shows a notice or launches the dashboard at
 * the detail page.
 */
#include "OFChallengeService.h"

#include "Foundation/NSData.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFActionRequest.h"
#include "OFChallenge.h"
#include "OFChallengeToUser.h"
#include "OFCompressableData.h"
#include "OFControllerLoaderObjC.h"
#include "OFDashboardScreens.h"
#include "OFInvocation.h"
#include "OFInvocationForwarder.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFPaginatedSeries.h"
#include "OFQueryStringWriter.h"
#include "OFRequestHandle.h"
#include "OFUser.h"
#include "OFXmlElement.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

// The invocations built further down find their handlers by these names, so each string must match
// the one given to sel(). The colons count the arguments: the failure handler takes none, the
// detail fetch takes two.
NS_IMPLEMENT_CLASS(OFChallengeService, OFService,
    cls.method("_showReceivedChallengeNotice:", &OFChallengeService::_showReceivedChallengeNotice);
    cls.method("_receivedChallengeDownloadFailed", &OFChallengeService::_receivedChallengeDownloadFailed);
    cls.method("_fetchChallengeToUserForDetailView:challengeToUserId:",
               &OFChallengeService::_fetchChallengeToUserForDetailView);
    cls.method("_showReceivedChallengeDetail:", &OFChallengeService::_showReceivedChallengeDetail);
)
OF_IMPLEMENT_SERVICE(OFChallengeService)

namespace {
// Reports a missing service through the caller's failure invocation, which may be null. Callers
// therefore just return on null; invoking onFailure again would report the same failure twice.
OFChallengeService* runningChallengeService(OFInvocation* onFailure) {
    OFChallengeService* s = OFChallengeService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
NSArray* challengeParamsOf(OFQueryStringWriter* w) { return w->getQueryParametersAsOFURLRequestParameters(); }
}  // namespace

void OFChallengeService::populateKnownResourceMap(OFResourceMap& map) {
    // readChallengeToUserFromData fills its own map with the same three types, so a type added
    // here has to be added there too if files may contain it.
    addKnownResource<OFChallenge>(map);
    addKnownResource<OFChallengeToUser>(map);
    addKnownResource<OFUser>(map);
}

// Sent challenges are read from challenges.xml; the completed, pending and history lists come from
// challenges_users.xml, the path under which a single recipient's record is also fetched and
// updated.
void OFChallengeService::getSentChallengesForLocalUserAndLocalApplication(unsigned page, OFInvocation* onSuccess,
                                                                          OFInvocation* onFailure) {
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioUIntToKey("page", page);
    s->getAction("challenges.xml", challengeParamsOf(w), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloaded Challenge Information"));
}

void OFChallengeService::getCompletedChallengesForLocalUserAndLocalApplication(unsigned page, OFInvocation* onSuccess,
                                                                               OFInvocation* onFailure) {
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // Several lists share challenges_users.xml, and the parameters choose between them: "complete"
    // here, "incomplete" for pending challenges, "history" for past ones and "challenge_id" for
    // the recipients of one challenge.
    w->ioBoolToKey("complete", true);
    w->ioUIntToKey("page", page);
    s->getAction("challenges_users.xml", challengeParamsOf(w), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloaded Challenge Information"));
}

void OFChallengeService::getPendingChallengesForLocalUserAndApplication(const std::string& applicationId,
                                                                        unsigned page,
                                                                        const std::string& comparedToUserId,
                                                                        OFInvocation* onSuccess,
                                                                        OFInvocation* onFailure) {
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioBoolToKey("incomplete", true);
    w->ioUIntToKey("page", page);
    // Asks the server to mark the challenges as viewed, so this request is more than a read.
    // Calling it just to refresh or count would send that mark as well.
    w->ioBoolToKey("mark_as_viewed", true);
    // An empty id leaves its key out. getUsersWhoReceivedChallengeWithId differs: there an empty
    // application id is replaced by the game's own.
    if (!applicationId.empty()) w->ioNSStringToKey("client_application_id", applicationId);
    if (!comparedToUserId.empty()) w->ioNSStringToKey("compared_user_id", comparedToUserId);
    s->getAction("challenges_users.xml", challengeParamsOf(w), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloaded Challenge Information"));
}

void OFChallengeService::getPendingChallengesForLocalUserAndLocalApplication(unsigned page, OFInvocation* onSuccess,
                                                                             OFInvocation* onFailure) {
    // The two empty strings drop both optional filters, so the request carries just the two flags
    // and the page.
    getPendingChallengesForLocalUserAndApplication("", page, "", onSuccess, onFailure);
}

void OFChallengeService::getUsersWhoReceivedChallengeWithId(const std::string& challengeId,
                                                            const std::string& applicationId, unsigned page,
                                                            OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("challenge_id", challengeId);
    // The key is sent in every case, so the recipients are asked for within one application: the
    // one given or, for an empty argument, the running game.
    w->ioNSStringToKey("client_application_id", applicationId.empty() ? VuzoVedev::clientApplicationId() : applicationId);
    w->ioUIntToKey("page", page);
    s->getAction("challenges_users.xml", challengeParamsOf(w), onSuccess, onFailure, 0, nullptr);
}

void OFChallengeService::getUsersToChallenge(const std::string& challengerUserId, unsigned page,
                                             OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioUIntToKey("page", page);
    // The request names the logged-in player as "me", so no user id has to be known here.
    // sendChallenge does the same for the challenger.
    w->ioNSStringToKey("user_id", "me");
    w->ioNSStringToKey("scope", "people-of-interest");
    w->ioNSStringToKey("with_client_application", VuzoVedev::clientApplicationId());
    w->ioNSStringToKey("not_sectioned", "yes");
    if (!challengerUserId.empty()) w->ioNSStringToKey("challenger_user_id", challengerUserId);
    s->getAction("users.xml", challengeParamsOf(w), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloaded Friends"));
}

void OFChallengeService::getChallengeHistoryForType(const std::string& definitionId, const std::string& applicationId,
                                                    unsigned page, const std::string& comparedToUserId,
                                                    OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioBoolToKey("history", true);
    w->ioUIntToKey("page", page);
    // Sent even when empty. To ask for history without a type, use
    // getChallengeHistoryAcrossAllTypes, which leaves this key out.
    w->ioNSStringToKey("challenge_definition_id", definitionId);
    if (!applicationId.empty()) w->ioNSStringToKey("client_application_id", applicationId);
    if (!comparedToUserId.empty()) w->ioNSStringToKey("compared_user_id", comparedToUserId);
    s->getAction("challenges_users.xml", challengeParamsOf(w), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloading Challenge Information"));
}

void OFChallengeService::getChallengeHistoryAcrossAllTypes(unsigned page, OFInvocation* onSuccess,
                                                           OFInvocation* onFailure) {
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioBoolToKey("history", true);
    w->ioUIntToKey("page", page);
    s->getAction("challenges_users.xml", challengeParamsOf(w), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloading Challenge Information"));
}

void OFChallengeService::getChallengeToUserWithId(const std::string& id, OFInvocation* onSuccess,
                                                  OFInvocation* onFailure) {
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return;
    // The id becomes part of the path: "42" asks for challenges_users/42.xml. Both entry points
    // for received challenges run isWellFormedChallengeToUserId before they get here.
    s->getAction("challenges_users/" + id + ".xml", nullptr, onSuccess, onFailure, 0, nullptr);
}

// Declining is an update of the recipient's record, posted to the same path as a result; the
// "ignored" flag takes the place of "result" and "result_text".
OFRequestHandle* OFChallengeService::rejectChallenge(const std::string& challengeToUserId, OFInvocation* onSuccess,
                                                     OFInvocation* onFailure) {
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return nullptr;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // The scope groups the field under "challenges_user" and is closed again before the parameters
    // are collected.
    w->pushScope("challenges_user", false);
    w->ioBoolToKey("ignored", true);
    w->popScope();
    return s->postAction("challenges_users/" + challengeToUserId + "/update.xml", challengeParamsOf(w), onSuccess,
                         onFailure, 2, OFNotificationData::foreGroundDataWithText("Rejected Challenge"));
}

OFRequestHandle* OFChallengeService::submitChallengeResult(const std::string& challengeToUserId, int result,
                                                           const std::string& resultDescription,
                                                           OFInvocation* onSuccess, OFInvocation* onFailure) {
    // Tested ahead of the service lookup, and each check returns at once, so onFailure is invoked
    // at most once before a request starts.
    if (challengeToUserId.empty()) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return nullptr;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->pushScope("challenges_user", false);
    w->ioNSStringToKey("result_text", resultDescription);
    // The null at index 0 lines the names up with the result codes: 1 sends "win", 2 "lose" and 3
    // "tie". For a code outside 1 to 3, such as 0, the "result" key is left out and the
    // description goes alone.
    static const char* names[] = {nullptr, "win", "lose", "tie"};
    if (result >= 1 && result <= 3) w->ioNSStringToKey("result", names[result]);
    w->popScope();
    return s->postAction("challenges_users/" + challengeToUserId + "/update.xml", challengeParamsOf(w), onSuccess,
                         onFailure, 2, OFNotificationData::foreGroundDataWithText("Submitted Challenge"));
}

OFRequestHandle* OFChallengeService::sendChallenge(const std::string& definitionId, const std::string& text,
                                                   NSData* data, const std::string& userMessage,
                                                   const std::string& hiddenText,
                                                   const std::vector<std::string>& userIds,
                                                   const std::string& inResponseToChallengeId,
                                                   OFInvocation* onSuccess, OFInvocation* onFailure,
                                                   bool callerTellsFailure) {
    // A challenge needs a type. The other texts may be empty: the hidden text and description are
    // then sent as empty values, while the user message and the id of the answered challenge are
    // left out.
    if (definitionId.empty()) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFChallengeService* s = runningChallengeService(onFailure);
    if (!s) return nullptr;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("challenge_hidden_text", hiddenText);
    w->ioNSStringToKey("challenger_id", "me");
    w->ioNSStringToKey("challenge_description", text);
    w->ioNSStringToKey("challenge_definition_id", definitionId);
    if (!inResponseToChallengeId.empty())
        w->ioNSStringToKey("challenge_response_to_challenge_id", inResponseToChallengeId);
    if (!userMessage.empty()) w->ioNSStringToKey("challenge_user_message", userMessage);
    // Null data is replaced by an empty NSData, so the serializer gets an object and the key is
    // present in each challenge sent.
    w->ioNSDataToKey("challenge_user_data", OFCompressableData::serializedDataFromData(data ? data : NSData::data()));
    // The key repeats once per recipient, in the order of the vector: ids 7 and 9 give two
    // "challenge_user_ids[]" entries. An empty vector adds none, and the request is still posted.
    for (const std::string& id : userIds) w->addStringParameter("challenge_user_ids[]", id);
    OFNotificationData* notice = OFNotificationData::dataWithText("Challenge Sent", 3, 1);
    return s->postAction("challenges.xml", challengeParamsOf(w), onSuccess, onFailure, OFActionRequestForeground,
                         notice, callerTellsFailure);
}

OFChallengeToUser* OFChallengeService::readChallengeToUserFromFile(const std::string& path) {
    // No check is needed here for a file that yields no data, because the data reader returns null
    // for null input.
    return readChallengeToUserFromData(NSData::dataWithContentsOfFile(path));
}

// Returns null at each stage that can fail: no data, XML that is not well formed, no resources, or
// a first resource of another type. Entries after the first are ignored.
OFChallengeToUser* OFChallengeService::readChallengeToUserFromData(NSData* data) {
    if (!data) return nullptr;
    OFXmlElement* root = OFXmlElement::wellFormedElementFromData(static_cast<const char*>(data->bytes()), data->length());
    if (!root) return nullptr;
    OFResourceMap map;
    map[OFChallenge::getResourceName()] = OFChallenge::staticClass();
    map[OFChallengeToUser::getResourceName()] = OFChallengeToUser::staticClass();
    map[OFUser::getResourceName()] = OFUser::staticClass();
    OFPaginatedSeries* series = OFResource::resourcesFromXml(root, map);
    if (!series || series->count() == 0) return nullptr;
    // The map also admits challenges and users, so the first entry need not be a recipient record.
    // The cast turns such an entry into null instead of a wrongly typed pointer.
    return dynamic_cast<OFChallengeToUser*>(series->objectAtIndex(0));
}

// Writes the array form of the XML because the reader expects a series and takes its first entry,
// so a record written here can be read back by readChallengeToUserFromFile. A null record returns
// false and leaves the file alone.
bool OFChallengeService::writeChallengeToUserToFile(const std::string& path, OFChallengeToUser* record) {
    if (!record) return false;
    std::string xml = record->toResourceArrayXml();
    return NSData::dataWithBytes(xml.data(), xml.size())->writeToFile(path, true);
}

OFRequestHandle* OFChallengeService::downloadChallengeData(const std::string& url, OFInvocation* onSuccess,
                                                           OFInvocation* onFailure) {
    // An empty address skips the forwarder, and a forwarder that could not be made also leaves
    // null, so both cases share the failure branch below. Nothing has been started at that point.
    OFBlobInvocationForwarder* request =
        url.empty() ? nullptr : OFBlobInvocationForwarder::blobForwarderWithString(url, onSuccess, onFailure, nullptr, false);
    if (!request) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    request->startAsynchronous();
    return OFRequestHandle::requestHandle(request);
}

void OFChallengeService::displaySendChallengeModal(const std::string& definitionId, const std::string& text,
                                                   NSData* data) {
    OFDashboardScreens* screens = OFDashboardScreens::installed();
    // A missing dashboard and a screen that refuses to open are treated alike: the id is logged,
    // and the caller gets no return value or callback.
    if (!screens || !screens->openSendChallengeModal(definitionId, text, data))
        OFLog(kOFLogRankDiagnostic, "The send challenge screen could not be opened for \"%@\"", definitionId);
}

void OFChallengeService::displayChallengeCompletedModal(OFChallengeToUser* record, NSData* resultData,
                                                        const std::string& resultDescription,
                                                        const std::string& reChallengeDescription) {
    if (!record) return;
    OFChallenge* challenge = record->getChallenge();
    // A record without a challenge, or a challenge without a definition, is handled as single
    // attempt.
    OFChallengeDefinition* definition = challenge ? challenge->getChallengeDefinition() : nullptr;
    bool multiAttempt = definition && definition->multiAttempt();
    bool won = record->result() == kChallengeResultRecipientWon;
    // A single attempt challenge is completed whatever the result, while a multi-attempt one stays
    // open until the recipient wins. With multiAttempt true, a loss gives false and a win gives
    // true; with it false, both give true.
    record->setIsCompleted(!multiAttempt || won);
    // The caller's record is changed before the screen is tried, so the completed flag and the
    // description stay set even if no screen opens.
    record->setResultDescription(resultDescription);
    OFDashboardScreens* screens = OFDashboardScreens::installed();
    if (!screens || !screens->openChallengeCompletedModal(record, resultData, reChallengeDescription))
        OFLog(kOFLogRankDiagnostic, "The challenge result screen could not be opened for \"%@\"", record->resourceId());
}

// --- received challenges (push notifications) ------------------------------------------------

bool OFChallengeService::isWellFormedChallengeToUserId(const std::string& id) {
    // Accepts 1 to 64 characters, each an ASCII letter, a digit, a hyphen or an underscore.
    // "ab-12" passes, while "a/b" and "12.xml" fail, so a slash, dot or question mark cannot alter
    // the request path the id is placed in.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

void OFChallengeService::getChallengeToUserAndShowNotification(const std::string& challengeToUserId) {
    OFChallengeService* s = sharedInstance();
    // Without a service there is no target for the failure selector, so this case is logged
    // without a notice.
    if (!s) {
        OFLog(kOFLogRankDiagnostic, "OFChallengeService challenge data download failed!");
        return;
    }
    // One invocation serves both a malformed id, where it runs at once, and a failed request, so
    // the player sees the same notice either way.
    OFInvocation* failure = OFInvocation::invocationForTarget(s, sel("_receivedChallengeDownloadFailed"));
    if (!isWellFormedChallengeToUserId(challengeToUserId)) {
        failure->invoke();
        return;
    }
    getChallengeToUserWithId(challengeToUserId, OFInvocation::invocationForTarget(s, sel("_showReceivedChallengeNotice:")),
                             failure);
}

void OFChallengeService::_showReceivedChallengeNotice(OFPaginatedSeries* reply) {
    // A request can succeed and still bring no usable record. A null reply, an empty series or a
    // first entry of another type is sent to the failure handler, as if the download itself had
    // failed.
    auto* record = reply && reply->count() > 0 ? dynamic_cast<OFChallengeToUser*>(reply->objectAtIndex(0)) : nullptr;
    if (!record) {
        _receivedChallengeDownloadFailed();
        return;
    }
    OFNotification::sharedInstance()->showChallengeNotice(record);
}

// Takes no arguments, so it works both as an invocation target and as a direct call from
// _showReceivedChallengeNotice.
void OFChallengeService::_receivedChallengeDownloadFailed() {
    OFLog(kOFLogRankDiagnostic, "OFChallengeService challenge data download failed!");
    OFNotification::sharedInstance()->showBackgroundNotice(
        OFNotificationData::dataWithText("Error downloading challenge.", 3, 3), "VuzoVedevStatusIconNotificationFailure.png");
}

void OFChallengeService::getChallengeToUserAndShowDetailView(const std::string& challengeToUserId) {
    OFChallengeService* s = sharedInstance();
    // Unlike the notification path, a malformed id is just logged here and the player sees no
    // notice.
    if (!s || !isWellFormedChallengeToUserId(challengeToUserId)) {
        OFLog(kOFLogRankDiagnostic, "OFChallengeService challenge data download failed!");
        return;
    }
    // The id is wrapped in an object because the invocation below carries it as its user parameter
    // until login is through.
    NSString* id = NSString::stringWithString(challengeToUserId);
    if (VuzoVedev::isOnline()) {
        // When online, the fetch is called directly, with null in the place of the argument that
        // the bootstrap invocation would supply.
        s->_fetchChallengeToUserForDetailView(nullptr, id);
        return;
    }
    // Offline at launch: the record is asked for once the next login is through.
    VuzoVedev::addBootstrapInvocations(
        OFInvocation::invocationForTargetWithUserParam(s, sel("_fetchChallengeToUserForDetailView:challengeToUserId:"), id),
        OFInvocation::invocationForTarget(s, sel("_receivedChallengeDownloadFailed")));
}

// The first parameter is unused: it takes whatever the invocation passes on, and the id follows as
// the user parameter. The order must match the selector registered at the top.
void OFChallengeService::_fetchChallengeToUserForDetailView(NSObject*, NSString* challengeToUserId) {
    if (!challengeToUserId) return;
    getChallengeToUserWithId(challengeToUserId->string(),
                             OFInvocation::invocationForTarget(this, sel("_showReceivedChallengeDetail:")),
                             OFInvocation::invocationForTarget(this, sel("_receivedChallengeDownloadFailed")));
}

void OFChallengeService::_showReceivedChallengeDetail(OFPaginatedSeries* reply) {
    auto* record = reply && reply->count() > 0 ? dynamic_cast<OFChallengeToUser*>(reply->objectAtIndex(0)) : nullptr;
    OFChallenge* challenge = record ? record->getChallenge() : nullptr;
    // A reply without a record, or a record without its challenge, ends here silently, as there is
    // no challenge id to open a page for.
    if (!challenge) return;
    OFControllerLoaderObjC* loader = OFControllerLoaderObjC::loader();
    UIViewController* list = loader->load("ChallengeList");
    NSMutableDictionary* params = NSMutableDictionary::dictionary();
    // The detail page is given the id of the challenge itself, not that of the recipient's record
    // which was used for the download.
    params->setObject(NSString::stringWithString(challenge->resourceId()), "challenge_id");
    UIViewController* detail = loader->load("ChallengeDetail", params, nullptr);
    // Both pages must load before the dashboard is launched; if one is missing, the other is not
    // shown by itself.
    if (!list || !detail) {
        OFLog(kOFLogRankDiagnostic, "The challenge pages could not be opened for \"%@\"", challenge->resourceId());
        return;
    }
    NSMutableArray* pages = NSMutableArray::array();
    // The list goes in ahead of the detail page, and the dashboard receives the pages in this
    // order.
    pages->addObject(list);
    pages->addObject(detail);
    VuzoVedev::launchDashboardWithDelegate(nullptr, "GameProfile", pages);
}
