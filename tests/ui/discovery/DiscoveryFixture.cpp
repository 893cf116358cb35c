#include "DiscoveryFixture.h"

#include "UIKit/UIView.h"

NS_IMPLEMENT_CLASS(DiscoveryTestMyRivorController, OFViewController)
NS_IMPLEMENT_CLASS(DiscoveryTestImportFriendsController, OFViewController)
NS_IMPLEMENT_CLASS(DiscoveryTestApplicationDescriptionController, OFApplicationDescriptionController)

void DiscoveryTestApplicationDescriptionController::loadView() {
    setView(NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 400)); }));
}
