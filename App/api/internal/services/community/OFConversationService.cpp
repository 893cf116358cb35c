/*
 * Turns each conversation operation into one request to the server's discussions resource. The
 * static methods first fetch the running service, then write their parameters with a query string
 * writer and hand both callbacks to the request. Nothing is kept here between calls: results reach
 * the caller through the callbacks alone.
 */
#include "OFConversationService.h"

#include "OFActionRequest.h"
#include "OFConversation.h"
#include "OFForumPost.h"
#include "OFInvocation.h"
#include "OFQueryStringWriter.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFConversationService, OFService)
OF_IMPLEMENT_SERVICE(OFConversationService)

namespace {
// Gives the service, or null when it is not running. In that case onFailure, if there is one, is
// invoked before the caller's method returns, so callers just stop on null.
OFConversationService* runningConversationService(OFInvocation* onFailure) {
    OFConversationService* s = OFConversationService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
}  // namespace

// Posts are registered beside conversations because a conversation's messages are read from the
// same posts.xml path that forum threads use.
void OFConversationService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFConversation>(map);
    addKnownResource<OFForumPost>(map);
}

// The other player's id travels as a parameter, since no conversation id is known yet. The request
// is marked silent, and callerTellsFailure is passed on unchanged.
void OFConversationService::startConversationWithUser(const std::string& userId, OFInvocation* onSuccess,
                                                      OFInvocation* onFailure, bool callerTellsFailure) {
    auto* s = runningConversationService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("discussion[other_user_id]", userId);
    s->postAction("discussions.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure,
                  OFActionRequestSilent, nullptr, callerTellsFailure);
}

// Fetches one page of messages per call; the page number goes to the server as given, with no
// range check here.
void OFConversationService::getConversationHistory(const std::string& conversationId, int page,
                                                   OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningConversationService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    s->getAction("discussions/" + conversationId + "/posts.xml", w->getQueryParametersAsOFURLRequestParameters(),
                 onSuccess, onFailure, 0, nullptr);
}

void OFConversationService::postMessage(const std::string& text, const std::string& conversationId,
                                        OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningConversationService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("post[body]", text);
    s->postAction("discussions/" + conversationId + "/posts.xml", w->getQueryParametersAsOFURLRequestParameters(),
                  onSuccess, onFailure, 0, nullptr);
}

// Deleting is a POST to delete.xml, and it names the game through its client application id as
// well as the conversation.
void OFConversationService::deleteConversation(const std::string& conversationId, OFInvocation* onSuccess,
                                               OFInvocation* onFailure) {
    auto* s = runningConversationService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("client_application_id", VuzoVedev::clientApplicationId());
    s->postAction("discussions/" + conversationId + "/delete.xml", w->getQueryParametersAsOFURLRequestParameters(),
                  onSuccess, onFailure, 0, nullptr);
}
