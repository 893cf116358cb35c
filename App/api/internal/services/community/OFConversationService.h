#pragma once
// Instant-message conversations: starting one, its history, posting and deleting.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFConversationService : public OFService {
    NS_CLASS(OFConversationService, OFService)
    OF_SERVICE(OFConversationService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void startConversationWithUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getConversationHistory(const std::string& conversationId, int page, OFInvocation* onSuccess,
                                       OFInvocation* onFailure);
    static void postMessage(const std::string& text, const std::string& conversationId, OFInvocation* onSuccess,
                            OFInvocation* onFailure);
    static void deleteConversation(const std::string& conversationId, OFInvocation* onSuccess, OFInvocation* onFailure);
};
