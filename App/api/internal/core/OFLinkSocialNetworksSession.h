#pragma once
// Whether this session has offered the social networks ("LinkSocialNetworks"
// marks it when it appears); a logout clears it, so the next player is offered
// them again.
bool OFHasSessionSeenLinkSocialNetworks();
void OFSetSessionSeenLinkSocialNetworks(bool seen);
