#pragma once
// A game's forum topics ("Forums & Chat"): the game of the page's context,
// else the running game. One entry without an id stands for the chat rooms
// and opens the global room types; every other topic opens its threads.
#include <string>

#include "OFTableSequenceControllerHelper.h"

class OFForumTopicListController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFForumTopicListController, OFTableSequenceControllerHelper)

    static constexpr const char* kTitle = "Forums & Chat";
    static constexpr const char* kNoGameMessage =
        "This game's forums open once the server knows the game. Connect and sign in, then try again.";

    static OFForumTopicListController* topicBrowser();

    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    bool allowPagination() override { return false; }
    bool usePlainTableSectionHeaders() override { return true; }
    std::string getNoDataFoundMessage() override { return "There are no available discussions"; }
    // Without the game's id from the server there is nothing to ask for.
    bool autoLoadData() override { return !contextGameId().empty(); }
    std::string getDataNotLoadedYetMessage() override { return kNoGameMessage; }
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void viewWillAppear(bool animated) override;

    // The game whose topics are listed: the page's game, else the running
    // game's id from the server; "" while neither is known.
    std::string contextGameId() const;
};
