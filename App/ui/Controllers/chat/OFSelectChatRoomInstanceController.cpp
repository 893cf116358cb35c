/*
 * Lists the rooms of one kind from a page handed over beforehand and joins the one tapped.
 * setPreLoadedChatRoomInstances has to run before the table asks for its data, because
 * doIndexActionOnSuccessInvocation answers from that page at once. The join reply arrives at
 * onJoinedRoom or onFailedToJoinRoom, which push the chat room or the full-room error. The two
 * push functions are static so that OFSelectChatRoomDefinitionController can use them without an
 * instance.
 */
#include "OFSelectChatRoomInstanceController.h"

#include "OFChatRoomController.h"
#include "OFChatRoomInstance.h"
#include "OFChatRoomInstanceService.h"
#include "OFControllerLoaderObjC.h"
#include "OFDeadEndErrorController.h"
#include "OFPaginatedSeries.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSelectChatRoomInstanceController, OFTableSequenceControllerHelper,
    cls.method("onJoinedRoom", &OFSelectChatRoomInstanceController::onJoinedRoom);
    cls.method("onFailedToJoinRoom", &OFSelectChatRoomInstanceController::onFailedToJoinRoom);
)

void OFSelectChatRoomInstanceController::pushRoomFullScreen(UINavigationController* navController) {
    // With no navigation controller there is nowhere to push, so no screen is loaded at all.
    if (!navController) return;
    auto* error = dynamic_cast<OFDeadEndErrorController*>(OFControllerLoaderObjC::loader()->load("DeadEndError"));
    if (!error) return;
    error->setMessage(kRoomFullMessage);
    navController->pushViewController(error, true);
}

void OFSelectChatRoomInstanceController::pushChatRoom(OFChatRoomInstance* room, UINavigationController* navController) {
    if (!navController) return;
    auto* screen = dynamic_cast<OFChatRoomController*>(OFControllerLoaderObjC::loader()->load("ChatRoom"));
    if (!screen) return;
    // Set before the push, so the chat screen knows its room by the time it appears.
    screen->setRoomInstance(room);
    navController->pushViewController(screen, true);
}

void OFSelectChatRoomInstanceController::setPreLoadedChatRoomInstances(OFPaginatedSeries* page) {
    mPreLoadedChatRoomInstances = page;
}

void OFSelectChatRoomInstanceController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFChatRoomInstance::staticClass()] = "ChatRoomInstance";
}

NSObject* OFSelectChatRoomInstanceController::getService() { return OFChatRoomInstanceService::sharedInstance(); }

// Success is invoked inside this call, not later. If no page was handed over, an empty series is
// passed, so the caller still gets its answer. The failure invocation goes unused, as nothing is
// requested.
void OFSelectChatRoomInstanceController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation*) {
    // The kinds list downloaded the rooms already.
    if (success) success->invokeWith(mPreLoadedChatRoomInstances ? mPreLoadedChatRoomInstances.get()
                                                                 : OFPaginatedSeries::paginatedSeries());
}

bool OFSelectChatRoomInstanceController::isInStack() {
    UINavigationController* navigation = navigationController();
    if (!navigation) return false;
    // Compares identity over the whole stack: a covered screen is found, a popped one is not, and
    // its late replies are ignored.
    for (UIViewController* c : navigation->viewControllers())
        if (c == this) return true;
    return false;
}

void OFSelectChatRoomInstanceController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* room = dynamic_cast<OFChatRoomInstance*>(resource);
    if (!room) return;
    // Shown only once the row is known to be a room, since the join handlers are what hide it
    // again.
    showLoadingScreen();
    OFChatRoomInstanceService::attemptToJoinRoom(room, false, OFInvocation::invocationForTarget(this, sel("onJoinedRoom")),
                                                 OFInvocation::invocationForTarget(this, sel("onFailedToJoinRoom")));
}

void OFSelectChatRoomInstanceController::onJoinedRoom() {
    if (!isInStack()) return;
    hideLoadingScreen();
    // In a hidden tab the loading screen is gone but no chat room is pushed.
    if (isInHiddenTab()) return;
    pushChatRoom(OFChatRoomInstanceService::getCachedLastRoomJoined(), navigationController());
}

void OFSelectChatRoomInstanceController::onFailedToJoinRoom() {
    if (!isInStack()) return;
    hideLoadingScreen();
    if (!VuzoVedev::isShowingErrorScreenInNavController(navigationController())) pushRoomFullScreen(navigationController());
}
