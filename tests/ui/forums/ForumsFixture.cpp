#include "ForumsFixture.h"

NS_IMPLEMENT_CLASS(ForumsTestStandIn, OFViewController)
NS_IMPLEMENT_CLASS(ForumsTestMyRivorController, ForumsTestStandIn)
NS_IMPLEMENT_CLASS(ForumsTestGameProfileController, ForumsTestStandIn)
NS_IMPLEMENT_CLASS(ForumsTestGameDiscoveryController, ForumsTestStandIn)
NS_IMPLEMENT_CLASS(ForumsTestSelectChatRoomDefinitionController, ForumsTestStandIn,
    cls.method("setIncludeGlobalRooms:", &ForumsTestSelectChatRoomDefinitionController::setIncludeGlobalRooms);
    cls.method("setIncludeDeveloperRooms:", &ForumsTestSelectChatRoomDefinitionController::setIncludeDeveloperRooms);
    cls.method("setIncludeApplicationRooms:", &ForumsTestSelectChatRoomDefinitionController::setIncludeApplicationRooms);
)
NS_IMPLEMENT_CLASS(ForumsTestApplicationDescriptionController, ForumsTestStandIn,
    cls.method("customLoader:", &ForumsTestApplicationDescriptionController::customLoader);
    cls.method("setAppBannerPlacement:", &ForumsTestApplicationDescriptionController::setAppBannerPlacement);
)
