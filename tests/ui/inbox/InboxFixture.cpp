#include "InboxFixture.h"

NS_IMPLEMENT_CLASS(InboxTestStandIn, OFViewController,
    cls.method("setConversationId:", &InboxTestStandIn::setConversationId);
    cls.method("setUser:", &InboxTestStandIn::setUser);
)
NS_IMPLEMENT_CLASS(InboxTestInvitationsController, InboxTestStandIn)
NS_IMPLEMENT_CLASS(InboxTestMyRivorController, InboxTestStandIn)
NS_IMPLEMENT_CLASS(InboxTestGameProfileController, InboxTestStandIn)
NS_IMPLEMENT_CLASS(InboxTestGameDiscoveryController, InboxTestStandIn)
