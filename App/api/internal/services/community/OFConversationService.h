#pragma once
// Instant-message conversations: starting one, its history, posting and deleting.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFConversationService : public OFService {
    NS_CLASS(OFConversationService, OFService)
    OF_SERVICE(OFConversationService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // With `callerTellsFailure` an ordinary refusal shows no error of the
    // request layer: the caller says what went wrong. Maintenance, upgrade
    // and not-authorised answers stay the request layer's.
    static void startConversationWithUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure,
                                          bool callerTellsFailure = false);
    static void getConversationHistory(const std::string& conversationId, int page, OFInvocation* onSuccess,
                                       OFInvocation* onFailure);
    static void postMessage(const std::string& text, const std::string& conversationId, OFInvocation* onSuccess,
                            OFInvocation* onFailure);
    static void deleteConversation(const std::string& conversationId, OFInvocation* onSuccess, OFInvocation* onFailure);
};
