/*
 * Hooks chat messages up to the poller: the service registers their class for polling, and can
 * drop what was polled so far and ask for a fresh round.
 */
#include "OFChatMessageService.h"

#include "OFChatMessage.h"
#include "OFInvocation.h"
#include "OFPoller.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFChatMessageService, OFService)
OF_IMPLEMENT_SERVICE(OFChatMessageService)

void OFChatMessageService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFChatMessage>(map); }

void OFChatMessageService::registerPolledResources(OFPoller* poller) {
    if (poller) poller->registerResourceClass(OFChatMessage::staticClass());
}

OFRequestHandle* OFChatMessageService::getIndex(OFInvocation* onSuccess, OFInvocation*) {
    // Success is invoked without an argument, before the call returns.
    if (onSuccess) onSuccess->invoke();
    return nullptr;
}

void OFChatMessageService::clearCacheAndPollNow() {
    // The cache must be emptied before the poll is forced; the other way round, the new poll would
    // still start from the old room's state.
    VuzoVedev::clearPollingCacheForClassType(OFChatMessage::staticClass());
    VuzoVedev::forceImmediatePoll();
}
