/*
 * Lists the kinds of chat room, puts the last joined room on top and takes the user into a room. A
 * tap on a kind fetches its rooms, then joins the only one or pushes
 * OFSelectChatRoomInstanceController with the fetched page; a tap on a room, or the button, goes
 * straight to attemptToJoinRoom. The service answers through selectors, and each reply handler
 * first checks that this screen is still in the navigation stack. The loading screen goes up
 * before a request, and the reply handlers take it down.
 */
#include "OFSelectChatRoomDefinitionController.h"

#include "OFChatRoomDefinition.h"
#include "OFChatRoomDefinitionService.h"
#include "OFChatRoomInstance.h"
#include "OFChatRoomInstanceService.h"
#include "OFControllerLoaderObjC.h"
#include "OFDeadEndErrorController.h"
#include "OFPaginatedSeries.h"
#include "OFSelectChatRoomInstanceController.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

// The names passed to sel() further down must match these exactly, colon included:
// onLoadedInstances: receives the reply, while the other three reply handlers take no argument.
NS_IMPLEMENT_CLASS(OFSelectChatRoomDefinitionController, OFTableSequenceControllerHelper,
    cls.method("customLoader:", &OFSelectChatRoomDefinitionController::customLoader);
    cls.method("setIncludeGlobalRooms:", &OFSelectChatRoomDefinitionController::setIncludeGlobalRooms);
    cls.method("setIncludeDeveloperRooms:", &OFSelectChatRoomDefinitionController::setIncludeDeveloperRooms);
    cls.method("setIncludeApplicationRooms:", &OFSelectChatRoomDefinitionController::setIncludeApplicationRooms);
    cls.method("onLoadedInstances:", &OFSelectChatRoomDefinitionController::onLoadedInstances);
    cls.method("onFailedLoadingInstances", &OFSelectChatRoomDefinitionController::onFailedLoadingInstances);
    cls.method("onJoinedRoom", &OFSelectChatRoomDefinitionController::onJoinedRoom);
    cls.method("onFailedToJoinRoom", &OFSelectChatRoomDefinitionController::onFailedToJoinRoom);
    cls.method("onClickedButton", &OFSelectChatRoomDefinitionController::onClickedButton);
)

void OFSelectChatRoomDefinitionController::customLoader(NSObject*) {
    // All three flags start out false in the header, so without this loader or the setters the
    // request would include none of the three groups.
    mIncludeGlobalRooms = true;
    mIncludeDeveloperRooms = false;
    mIncludeApplicationRooms = false;
}

void OFSelectChatRoomDefinitionController::populateResourceControllerMap(OFResourceControllerMap& map) {
    // Both classes are mapped because the table mixes them: kinds from the service, and a room in
    // the last visited section.
    map[OFChatRoomDefinition::staticClass()] = "ChatRoomDefinition";
    map[OFChatRoomInstance::staticClass()] = "ChatRoomInstance";
}

NSObject* OFSelectChatRoomDefinitionController::getService() { return OFChatRoomDefinitionService::sharedInstance(); }

void OFSelectChatRoomDefinitionController::doIndexActionOnSuccessInvocation(OFInvocation* success,
                                                                            OFInvocation* failure) {
    // The flags are read at this moment, so a setter called later affects only the next request.
    // Page 1 is the only one asked for, as pagination is off.
    OFChatRoomDefinitionService::getPage(1, mIncludeGlobalRooms, mIncludeDeveloperRooms, mIncludeApplicationRooms, true,
                                         success, failure);
}

bool OFSelectChatRoomDefinitionController::isInStack() {
    UINavigationController* navigation = navigationController();
    if (!navigation) return false;
    // Looks for this very object in the whole stack, so a screen merely covered by another still
    // counts; a popped one does not.
    for (UIViewController* c : navigation->viewControllers())
        if (c == this) return true;
    return false;
}

void OFSelectChatRoomDefinitionController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // Done on every appearance, so a room joined since the last visit shows up when the user comes
    // back.
    placeLastVisitedRoom();
}

void OFSelectChatRoomDefinitionController::placeLastVisitedRoom() {
    OFChatRoomInstance* last = OFChatRoomInstanceService::getCachedLastRoomJoined();
    NSMutableArray* all = sections();
    // Without a cached room or any section there is nothing to place; an appearance before the
    // sections arrive leaves the job to a later one.
    if (!last || !all || all->count() == 0) return;
    auto* first = dynamic_cast<OFTableSectionDescription*>(all->objectAtIndex(0));
    OFPaginatedSeries* page = first ? first->page() : nullptr;
    // Kinds are definitions, so a first section whose single entry is a room is taken as the one
    // placed earlier. Replacing its entry keeps repeated appearances from adding one more section
    // each time.
    if (page && page->count() == 1 && dynamic_cast<OFChatRoomInstance*>(page->objectAtIndex(0))) {
        // Already the last visited room's section (or a single room): it shows the room now cached.
        page->objects()->replaceObjectAtIndex(0, last);
        first->setPage(page);
    } else {
        OFTableSectionDescription* section = OFTableSectionDescription::sectionWithTitleAndCell(kLastVisitedTitle, last);
        insertSection(section, 0);
    }
    // Both branches changed the data under the table, so it has to read its rows again.
    _reloadTableData();
}

void OFSelectChatRoomDefinitionController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    if (auto* room = dynamic_cast<OFChatRoomInstance*>(resource)) {
        showLoadingScreen();
        attemptToJoinRoom(room);
        return;
    }
    auto* definition = dynamic_cast<OFChatRoomDefinition*>(resource);
    // Other resources are dropped before the loading screen goes up, since no reply would come to
    // take it down.
    if (!definition) return;
    showLoadingScreen();
    OFChatRoomInstanceService::getPage(1, definition,
                                       OFInvocation::invocationForTarget(this, sel("onLoadedInstances:")),
                                       OFInvocation::invocationForTarget(this, sel("onFailedLoadingInstances")));
}

void OFSelectChatRoomDefinitionController::hideLoadingScreenIfInHiddenTab() {
    if (isInHiddenTab()) hideLoadingScreen();
}

void OFSelectChatRoomDefinitionController::onLoadedInstances(NSObject* reply) {
    if (!isInStack()) return;
    // The user has switched tabs: the reply is dropped rather than joining a room or pushing a
    // screen out of sight.
    if (isInHiddenTab()) {
        hideLoadingScreen();
        return;
    }
    auto* page = dynamic_cast<OFPaginatedSeries*>(reply);
    // A reply that is not a page counts as 0 rooms, so it ends in the same error screen as an
    // empty page.
    const unsigned count = page ? page->count() : 0;
    if (count == 0) {
        onFailedLoadingInstances();
        return;
    }
    // The loading screen stays up on this path, so fetching and joining look like one wait; the
    // join handlers hide it. A single entry that is not a room falls through to the list.
    if (count == 1) {
        if (auto* room = dynamic_cast<OFChatRoomInstance*>(page->objectAtIndex(0))) {
            attemptToJoinRoom(room);
            return;
        }
    }
    hideLoadingScreen();
    auto* rooms = dynamic_cast<OFSelectChatRoomInstanceController*>(
        OFControllerLoaderObjC::loader()->load("SelectChatRoomInstance"));
    if (!rooms || !navigationController()) return;
    // Must come before the push: the new screen makes no request of its own and shows this page.
    rooms->setPreLoadedChatRoomInstances(page);
    navigationController()->pushViewController(rooms, true);
}

void OFSelectChatRoomDefinitionController::onFailedLoadingInstances() {
    if (!isInStack()) return;
    hideLoadingScreen();
    // Cannot be null here, because isInStack returns false without a navigation controller.
    UINavigationController* navigation = navigationController();
    // An error screen already showing is enough; a second would have to be closed separately.
    if (VuzoVedev::isShowingErrorScreenInNavController(navigation)) return;
    auto* error = dynamic_cast<OFDeadEndErrorController*>(OFControllerLoaderObjC::loader()->load("DeadEndError"));
    if (!error) return;
    error->setMessage(kDownloadFailedMessage);
    navigation->pushViewController(error, true);
}

void OFSelectChatRoomDefinitionController::attemptToJoinRoom(OFChatRoomInstance* room) {
    // Callers have put up the loading screen by now, and no join reply will follow from here, so
    // it is taken down on the spot.
    if (isInHiddenTab()) {
        hideLoadingScreen();
        return;
    }
    OFChatRoomInstanceService::attemptToJoinRoom(room, false, OFInvocation::invocationForTarget(this, sel("onJoinedRoom")),
                                                 OFInvocation::invocationForTarget(this, sel("onFailedToJoinRoom")));
}

void OFSelectChatRoomDefinitionController::onJoinedRoom() {
    if (!isInStack()) return;
    // Hidden before the tab check, so a join that finishes in a hidden tab leaves no loading
    // screen behind.
    hideLoadingScreen();
    if (isInHiddenTab()) return;
    // The success call carries no room, so the joined one is read from the service's cache.
    OFSelectChatRoomInstanceController::pushChatRoom(OFChatRoomInstanceService::getCachedLastRoomJoined(),
                                                     navigationController());
}

void OFSelectChatRoomDefinitionController::onFailedToJoinRoom() {
    if (!isInStack()) return;
    hideLoadingScreen();
    // A failed join shows the full-room message unless another error screen is already up.
    if (!VuzoVedev::isShowingErrorScreenInNavController(navigationController()))
        OFSelectChatRoomInstanceController::pushRoomFullScreen(navigationController());
}

void OFSelectChatRoomDefinitionController::onClickedButton() {
    OFChatRoomInstance* last = OFChatRoomInstanceService::getCachedLastRoomJoined();
    if (!last) return;
    showLoadingScreen();
    attemptToJoinRoom(last);
}
