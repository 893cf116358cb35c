#include "PeopleFixture.h"

NS_IMPLEMENT_CLASS(PeopleTestStandIn, OFViewController,
    cls.method("setConversationId:", &PeopleTestStandIn::setConversationId);
    cls.method("setUser:", &PeopleTestStandIn::setUser);
)
NS_IMPLEMENT_CLASS(PeopleTestFriendsController, PeopleTestStandIn)
NS_IMPLEMENT_CLASS(PeopleTestPlayedGameController, PeopleTestStandIn)
NS_IMPLEMENT_CLASS(PeopleTestSelectProfilePictureController, PeopleTestStandIn)
NS_IMPLEMENT_CLASS(PeopleTestMyRivorController, PeopleTestStandIn)
NS_IMPLEMENT_CLASS(PeopleTestGameProfileController, PeopleTestStandIn)
NS_IMPLEMENT_CLASS(PeopleTestGameDiscoveryController, PeopleTestStandIn)
