/*
 * Lists the forum topics of one game and opens what a tapped row stands for. contextGameId picks
 * the game, and its result both decides whether loading starts and goes into the topic request. A
 * tap leads to the thread list, or to the chat room types for the entry without an id.
 */
#include "OFForumTopicListController.h"

#include "OFControllerLoaderObjC.h"
#include "OFForumService.h"
#include "OFForumThreadListController.h"
#include "OFForumTopic.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFForumTopicListController, OFTableSequenceControllerHelper)

OFForumTopicListController* OFForumTopicListController::topicBrowser() {
    return dynamic_cast<OFForumTopicListController*>(OFControllerLoaderObjC::loader()->load("ForumTopicList"));
}

void OFForumTopicListController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFForumTopic::staticClass()] = "ForumTopic";
}

NSObject* OFForumTopicListController::getService() { return OFForumService::sharedInstance(); }

// The running game's profile is used only when the page has no game at all. A game that is found
// but has an empty id falls straight through to the client application id, which may be empty too.
std::string OFForumTopicListController::contextGameId() const {
    auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController());
    OFGameProfilePageInfo* game = framed ? framed->currentGameContext() : nullptr;
    if (!game) game = VuzoVedev::localGameProfileInfo();
    const std::string id = game ? game->resourceId() : std::string();
    return id.empty() ? VuzoVedev::clientApplicationId() : id;
}

void OFForumTopicListController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    OFForumService::getTopicsForApplication(contextGameId(), success, failure);
}

void OFForumTopicListController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* topic = dynamic_cast<OFForumTopic*>(resource);
    UINavigationController* navigation = navigationController();
    // Leaves early for a row that isn't a topic, or when there is no navigation controller to push
    // on.
    if (!topic || !navigation) return;
    if (topic->resourceId().empty()) {
        // The entry that stands for chat: the room types open on global rooms only.
        UIViewController* rooms = OFControllerLoaderObjC::loader()->load("SelectChatRoomDefinition");
        if (!rooms) return;
        const std::pair<const char*, bool> flags[] = {{"setIncludeGlobalRooms:", true},
                                                      {"setIncludeApplicationRooms:", false},
                                                      {"setIncludeDeveloperRooms:", false}};
        // The screen is known here only as a UIViewController, so each flag is sent by selector
        // and skipped if the screen doesn't answer to it. The flags go in before the push, so they
        // are set when the screen appears.
        for (const auto& [setter, value] : flags)
            if (rooms->respondsToSelector(sel(setter))) rooms->performSelector(sel(setter), NSArg(value));
        navigation->pushViewController(rooms, true);
        return;
    }
    if (OFForumThreadListController* threads = OFForumThreadListController::threadBrowser(topic))
        navigation->pushViewController(threads, true);
}

void OFForumTopicListController::viewWillAppear(bool animated) {
    setTitle(kTitle);
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}
