#pragma once
// The game's forums: topics, threads and posts, new threads and replies,
// and the threads the player follows.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFForumService : public OFService {
    NS_CLASS(OFForumService, OFService)
    OF_SERVICE(OFForumService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // An empty application id means the game's own.
    static void getTopicsForApplication(const std::string& applicationId, OFInvocation* onSuccess,
                                        OFInvocation* onFailure);
    static void getThreadsForTopic(const std::string& topicId, int page, OFInvocation* onSuccess,
                                   OFInvocation* onFailure);
    static OFRequestHandle* getPostsForThread(const std::string& threadId, int page, OFInvocation* onSuccess,
                                              OFInvocation* onFailure);
    static void postNewThreadInTopic(const std::string& topicId, const std::string& subject, const std::string& body,
                                     OFInvocation* onSuccess, OFInvocation* onFailure);
    static void replyToThread(const std::string& threadId, const std::string& body, OFInvocation* onSuccess,
                              OFInvocation* onFailure);
    // With `callerTellsFailure` an ordinary refusal shows no error of the
    // request layer: the caller says what went wrong. Maintenance, upgrade
    // and not-authorised answers stay the request layer's.
    static void subscribeToThread(const std::string& threadId, const std::string& topicId, OFInvocation* onSuccess,
                                  OFInvocation* onFailure, bool callerTellsFailure = false);
    static void unsubscribeFromThread(const std::string& threadId, const std::string& topicId, OFInvocation* onSuccess,
                                      OFInvocation* onFailure, bool callerTellsFailure = false);
};
