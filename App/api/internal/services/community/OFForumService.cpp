/*
 * Sends the forum requests: listing topics, threads and posts, writing new ones, and following or
 * leaving a thread. Each static call looks up the running service, builds its parameters with the
 * small helpers or a writer of its own, and passes the callbacks on to the request. A call made
 * while the service is not running sends nothing and reports through onFailure. No forum data is
 * stored here.
 */
#include "OFForumService.h"

#include "OFActionRequest.h"
#include "OFForumPost.h"
#include "OFForumThread.h"
#include "OFForumTopic.h"
#include "OFInvocation.h"
#include "OFQueryStringWriter.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFForumService, OFService)
OF_IMPLEMENT_SERVICE(OFForumService)

namespace {
// Invokes onFailure itself when there is no service, before the public method returns. Callers
// therefore must not report the failure a second time.
OFForumService* runningForumService(OFInvocation* onFailure) {
    OFForumService* s = OFForumService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
// Builds the parameter list for requests that carry a single text value.
NSArray* one(const char* key, const std::string& value) {
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey(key, value);
    return w->getQueryParametersAsOFURLRequestParameters();
}
// Callers in this file name their own parameter pageNumber, because one called page would hide
// this function.
NSArray* page(int page) {
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    return w->getQueryParametersAsOFURLRequestParameters();
}
}  // namespace

// Lists the resource types for the three levels of a forum: topics, threads and the posts inside
// them.
void OFForumService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFForumTopic>(map);
    addKnownResource<OFForumThread>(map);
    addKnownResource<OFForumPost>(map);
}

// The parentheses around the choice of id matter, as + binds tighter than ?:. An id of 42 asks for
// client_applications/42/forums.xml, an empty one puts the game's own id in that place.
void OFForumService::getTopicsForApplication(const std::string& applicationId, OFInvocation* onSuccess,
                                             OFInvocation* onFailure) {
    if (auto* s = runningForumService(onFailure))
        s->getAction("client_applications/" + (applicationId.empty() ? VuzoVedev::clientApplicationId() : applicationId) +
                         "/forums.xml",
                     nullptr, onSuccess, onFailure, 0, nullptr);
}

void OFForumService::getThreadsForTopic(const std::string& topicId, int pageNumber, OFInvocation* onSuccess,
                                        OFInvocation* onFailure) {
    if (auto* s = runningForumService(onFailure))
        s->getAction("topics/" + topicId + "/discussions.xml", page(pageNumber), onSuccess, onFailure, 0, nullptr);
}

// Hands back the request's handle, unlike the other calls here. Null means the service was not
// running, and onFailure has then already been invoked.
OFRequestHandle* OFForumService::getPostsForThread(const std::string& threadId, int pageNumber,
                                                   OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningForumService(onFailure);
    return s ? s->getAction("discussions/" + threadId + "/posts.xml", page(pageNumber), onSuccess, onFailure, 0, nullptr)
             : nullptr;
}

// Subject and first post go out in one request, so a new thread starts with its opening text.
void OFForumService::postNewThreadInTopic(const std::string& topicId, const std::string& subject,
                                          const std::string& body, OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningForumService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("discussion[subject]", subject);
    w->ioNSStringToKey("discussion[body]", body);
    s->postAction("topics/" + topicId + "/discussions.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess,
                  onFailure, 0, nullptr);
}

void OFForumService::replyToThread(const std::string& threadId, const std::string& body, OFInvocation* onSuccess,
                                   OFInvocation* onFailure) {
    if (auto* s = runningForumService(onFailure))
        s->postAction("discussions/" + threadId + "/posts.xml", one("post[body]", body), onSuccess, onFailure, 0, nullptr);
}

// The thread is named in the path and its topic in the parameters. The request is silent, and
// callerTellsFailure decides who reports an ordinary refusal.
void OFForumService::subscribeToThread(const std::string& threadId, const std::string& topicId,
                                       OFInvocation* onSuccess, OFInvocation* onFailure, bool callerTellsFailure) {
    if (auto* s = runningForumService(onFailure))
        s->postAction("discussions/" + threadId + "/subscribe.xml", one("topic_id", topicId), onSuccess, onFailure,
                      OFActionRequestSilent, nullptr, callerTellsFailure);
}

// Mirrors subscribeToThread with another path; keep the two alike in parameters and flags.
void OFForumService::unsubscribeFromThread(const std::string& threadId, const std::string& topicId,
                                           OFInvocation* onSuccess, OFInvocation* onFailure,
                                           bool callerTellsFailure) {
    if (auto* s = runningForumService(onFailure))
        s->postAction("discussions/" + threadId + "/unsubscribe.xml", one("topic_id", topicId), onSuccess, onFailure,
                      OFActionRequestSilent, nullptr, callerTellsFailure);
}
