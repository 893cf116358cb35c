#pragma once
// A screen that asks a network for posting permission on the player's
// linked credential ("FacebookExtendedCredential", "TwitterExtendedCredential"):
// it answers through exactly one of the three invocations.
class OFInvocation;

class OFExtendedCredentialController {
public:
    virtual ~OFExtendedCredentialController() = default;
    virtual void getExtendedCredentials(OFInvocation* onSuccess, OFInvocation* onFailure, OFInvocation* onCancel) = 0;
};
