/*
 * Looks up the registered challenge delegate, giving null without a container or when the object
 * lacks this interface.
 */
#include "OFChallengeDelegate.h"

#include "OFDelegatesContainer.h"
#include "VuzoVedev.h"

OFChallengeDelegate* OFChallengeDelegate::getChallengeDelegate() {
    OFDelegatesContainer* container = VuzoVedev::delegates();
    return container ? dynamic_cast<OFChallengeDelegate*>(container->challengeDelegate()) : nullptr;
}
