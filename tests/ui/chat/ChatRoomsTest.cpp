// The chat screens against the loopback server: the room types the game's
// launcher opens, the way from a type to a room (one room, several, none, a
// full one, a failed download), the last visited room, a room filled by the
// activity poller on the manual clock, sending, leaving and coming back, the
// speakers' game links and the keyboard.
#include <gtest/gtest.h>

#include "UIKit/UIAlertView.h"

#include "ChatFixture.h"
#include "OFChatRoomChatMessageCell.h"
#include "OFChatRoomController.h"
#include "OFChatRoomDefinitionCell.h"
#include "OFChatRoomInstance.h"
#include "OFChatRoomInstanceCell.h"
#include "OFChatRoomMessageBoxController.h"
#include "OFDeadEndErrorController.h"
#include "OFImageLoader.h"
#include "OFPaginatedSeries.h"
#include "OFSelectChatRoomDefinitionController.h"
#include "OFSelectChatRoomInstanceController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"

namespace {

// A global kind "g1" with the rooms given, and a developer kind the launcher does not ask for.
void addKinds(ChatRoutes& c, std::vector<ChatRoutes::Room> rooms) {
    // Both kinds are always registered, but the rooms from room() name "g1" as their kind, so "d1"
    // holds none. A test that counts one kind row therefore also proves that the developer kind
    // was left out.
    c.addDefinition({"g1", "Everyone", "global_room"});
    c.addDefinition({"d1", "Developer Lounge", "developer_room"});
    for (auto& r : rooms) c.addRoom(r);
}

// The defaults of 3 users in 20 places give a room that can be joined. Equal numbers make a full
// one: room("r1", "Cave Talk", 20, 20).
ChatRoutes::Room room(const std::string& id, const std::string& name, int users = 3, int capacity = 20) {
    return {id, "g1", name, "global_room", users, capacity};
}

// Gives nullptr when some other screen is on top, so the tests use it both to reach the list and
// to check that the list is what shows. Fetch it again after any push or pop.
OFSelectChatRoomDefinitionController* kinds(ChatOnDashboard& s) {
    return dynamic_cast<OFSelectChatRoomDefinitionController*>(s.top());
}

// The row of a kind at `index` among the visible ones; a failure (and nullptr) when there is none.
template <class Cell>
Cell* row(OFTableControllerHelper* list, size_t index, int line) {
    // The failure is reported at the caller's line, which is why callers pass __LINE__.
    // ADD_FAILURE_AT does not end the test, so the caller still has to assert that the result is
    // not nullptr before using it.
    const auto cells = ChatOnDashboard::rows<Cell>(list->tableView());
    if (index < cells.size()) return cells[index];
    ADD_FAILURE_AT(__FILE__, line) << "no row " << index << " of " << cells.size();
    return nullptr;
}

// How many messages the room holds (shown or scrolled out of sight).
unsigned messageCount(OFTableControllerHelper* list) {
    // Counts the entries in the first section's page, not the cells, so rows scrolled away behind
    // the keyboard still count. A list with no sections yet, or a first section without a page,
    // gives 0.
    NSMutableArray* all = list->sections();
    auto* first = all && all->count() > 0 ? dynamic_cast<OFTableSectionDescription*>(all->objectAtIndex(0)) : nullptr;
    return first && first->page() ? first->page()->count() : 0;
}

// The index is not checked here, so callers first assert how many sections there are. An entry of
// another type gives an empty title instead of a crash.
std::string sectionTitle(OFTableControllerHelper* list, unsigned index) {
    auto* section = dynamic_cast<OFTableSectionDescription*>(list->sections()->objectAtIndex(index));
    return section ? section->title() : std::string();
}

// Enters room "r1" through its kind (the kind's only room).
OFChatRoomController* enterRoom(ChatOnDashboard& s) {
    // Works only when the first kind has exactly one room with a free place. With several rooms
    // the tap ends on the instance list, and with none or a full one on an error screen, so the
    // cast gives nullptr. On success the kinds list lies directly under the room, and one pop
    // returns to it.
    s.launch();
    auto* list = kinds(s);
    if (!list) return nullptr;
    auto cells = ChatOnDashboard::rows<OFChatRoomDefinitionCell>(list->tableView());
    if (cells.empty()) return nullptr;
    s.tap(cells[0]);
    return dynamic_cast<OFChatRoomController*>(s.top());
}

}  // namespace

TEST(ChatRooms, TheLauncherListsGlobalKindsAndAKindWithOneRoomJoinsIt) {
    ChatOnDashboard s;
    addKinds(*s.chat, {room("r1", "Cave Talk")});
    s.launch();
    auto* list = kinds(s);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->includeGlobalRooms());
    EXPECT_FALSE(list->includeDeveloperRooms());
    EXPECT_FALSE(list->includeApplicationRooms());
    // Exactly one request is expected, so a launcher that asked twice would fail here. The
    // parameters are then read from that single request.
    const auto asked = s.server.requestsTo("/chat_room_definitions.xml");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].verified) << asked[0].refusal;
    EXPECT_EQ(asked[0].param("include_global_rooms"), "1");
    EXPECT_EQ(asked[0].param("include_developer_rooms"), "0");
    EXPECT_EQ(asked[0].param("include_last_visited_room"), "1");

    // The server knows two kinds, "g1" and "d1", and one row shows, because the request asked for
    // global kinds and not for developer ones.
    const auto cells = ChatOnDashboard::rows<OFChatRoomDefinitionCell>(list->tableView());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(dynamic_cast<UILabel*>(cells[0]->viewWithTag(1))->text(), "Everyone");
    EXPECT_EQ(dynamic_cast<UIImageView*>(cells[0]->viewWithTag(5))->image(), OFImageLoader::loadImage("OFIconChat.png"));

    // Taken before the tap, so that a depth of one more afterwards proves a single screen was
    // pushed. An instance list in between would make it two more.
    const size_t depth = s.depth();
    s.tap(cells[0]);
    auto* roomScreen = dynamic_cast<OFChatRoomController*>(s.top());
    ASSERT_NE(roomScreen, nullptr);
    EXPECT_EQ(s.depth(), depth + 1);  // no instance list between
    EXPECT_EQ(roomScreen->title(), "Cave Talk");
    // The joins are kept as a list of room ids, so this comparison catches a second join of the
    // same room as well as a wrong one.
    EXPECT_EQ(s.chat->joins(), std::vector<std::string>{"r1"});
}

// Runs one table of cases through the same tap on the kind "g1". The cases with a deadEnd text
// must end on the error screen with that text, and the one without goes on to check the instance
// list and both of its rooms.
TEST(ChatRooms, WhereAKindLeads) {
    struct Case {
        const char* name;
        std::vector<ChatRoutes::Room> rooms;
        bool downloadFails;
        const char* deadEnd;  // nullptr: the instance list
    };
    // The failed download has a room with free places, so only the server's status 500 can lead to
    // its dead end. It shares its message with the case without rooms, while a full room has a
    // message of its own.
    const Case cases[] = {
        {"no room", {}, false, "An error occurred when trying to download available rooms. Please try again."},
        {"failed download", {room("r1", "Cave Talk")}, true,
         "An error occurred when trying to download available rooms. Please try again."},
        {"its one room full", {room("r1", "Cave Talk", 20, 20)}, false,
         "The room you attempted to join is full. Please try another room."},
        {"several rooms", {room("r1", "Cave Talk"), room("r2", "Night Flyers", 20, 20)}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dashboard and server for each case, so no fault, room or pushed screen carries
        // over into the next one.
        ChatOnDashboard s;
        addKinds(*s.chat, c.rooms);
        // Set before the tap on the kind, since that tap is what makes the client ask for the
        // instances. The kinds come from a different route and still load, so the test can get as
        // far as the tap.
        if (c.downloadFails) {
            SocialTestServer::Fault fault;
            fault.status = 500;
            s.server.setFault("/chat_room_instances.xml", fault);
        }
        s.launch();
        ASSERT_NE(kinds(s), nullptr);
        s.tap(ChatOnDashboard::rows<OFChatRoomDefinitionCell>(kinds(s)->tableView()).at(0));
        if (c.deadEnd) {
            auto* error = dynamic_cast<OFDeadEndErrorController*>(s.top());
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->message(), c.deadEnd);
            continue;
        }
        auto* instances = dynamic_cast<OFSelectChatRoomInstanceController*>(s.top());
        ASSERT_NE(instances, nullptr);
        const auto cells = ChatOnDashboard::rows<OFChatRoomInstanceCell>(instances->tableView());
        ASSERT_EQ(cells.size(), 2u);
        // In an instance cell, tag 1 is the room's name, tag 2 the "users/capacity" text and tag 4
        // the icon. The icon's tag differs from the kind cell, where it is 5.
        auto label = [](OFTableCellHelper* cell, int tag) { return dynamic_cast<UILabel*>(cell->viewWithTag(tag)); };
        auto icon = [](OFTableCellHelper* cell) { return dynamic_cast<UIImageView*>(cell->viewWithTag(4))->image(); };
        EXPECT_EQ(label(cells[0], 1)->text(), "Cave Talk");
        EXPECT_EQ(label(cells[0], 2)->text(), "3/20");
        // The count's colour follows the free places: 3 of 20 is drawn in dark grey with the
        // normal icon, while 20 of 20 turns red and gets the full icon.
        EXPECT_TRUE(label(cells[0], 2)->textColor()->isEqual(UIColor::colorWithRed(0.278f, 0.278f, 0.278f, 1)));
        EXPECT_EQ(icon(cells[0]), OFImageLoader::loadImage("OFIconChat.png"));
        EXPECT_EQ(label(cells[1], 2)->text(), "20/20");
        EXPECT_TRUE(label(cells[1], 2)->textColor()->isEqual(UIColor::redColor()));
        EXPECT_EQ(icon(cells[1]), OFImageLoader::loadImage("OFIconChatFull.png"));

        // The full room refuses; the other one takes the player in.
        s.tap(cells[1]);
        auto* full = dynamic_cast<OFDeadEndErrorController*>(s.top());
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->message(), "The room you attempted to join is full. Please try another room.");
        // The pop takes away only the error screen. The instance list was under it all along, so
        // the pointer from before still serves for the second tap, but its rows are looked up
        // afresh.
        s.pop();
        s.tap(ChatOnDashboard::rows<OFChatRoomInstanceCell>(instances->tableView()).at(0));
        auto* entered = dynamic_cast<OFChatRoomController*>(s.top());
        ASSERT_NE(entered, nullptr);
        EXPECT_EQ(entered->title(), "Cave Talk");
    }
}

TEST(ChatRooms, TheLastVisitedRoomComesFirst) {
    // The server's own last room section is replaced by the room joined since.
    {
        ChatOnDashboard s;
        // Two rooms, so that the kind leads to the instance list and the test can choose the room
        // that is not the last visited one. With a single room the tap would join it directly.
        addKinds(*s.chat, {room("r1", "Cave Talk"), room("r2", "Night Flyers")});
        // Has to be set before launch(), because the last room comes with the list of kinds that
        // the launcher asks for.
        s.chat->setLastRoom("77", "r1");
        s.launch();
        auto* list = kinds(s);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->sections()->count(), 2u);
        EXPECT_EQ(sectionTitle(list, 0), "Last Visited Room");
        auto* kind = row<OFChatRoomDefinitionCell>(list, 0, __LINE__);
        ASSERT_NE(kind, nullptr);
        s.tap(kind);
        auto* instances = dynamic_cast<OFTableControllerHelper*>(s.top());
        ASSERT_NE(instances, nullptr);
        // Index 1 is "r2", while the server named "r1" as the last room. The difference is what
        // makes the replaced section visible at the end of this block.
        auto* second = row<OFChatRoomInstanceCell>(instances, 1, __LINE__);
        ASSERT_NE(second, nullptr);
        s.tap(second);
        ASSERT_NE(dynamic_cast<OFChatRoomController*>(s.top()), nullptr);
        s.pop();
        s.pop();
        // Two pops, from the room and from the instance list, lead back to the same list object.
        // It still has two sections, so the joined room took the place of the old entry instead of
        // adding a third section.
        ASSERT_EQ(kinds(s), list);
        ASSERT_EQ(list->sections()->count(), 2u);
        EXPECT_EQ(sectionTitle(list, 0), "Last Visited Room");
        const auto rooms = ChatOnDashboard::rows<OFChatRoomInstanceCell>(list->tableView());
        ASSERT_EQ(rooms.size(), 1u);
        EXPECT_EQ(dynamic_cast<UILabel*>(rooms[0]->viewWithTag(1))->text(), "Night Flyers");
    }
    // Without one from the server, a section of its own is put first.
    {
        ChatOnDashboard s;
        addKinds(*s.chat, {room("r1", "Cave Talk")});
        ASSERT_NE(enterRoom(s), nullptr);
        s.pop();
        auto* list = kinds(s);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->sections()->count(), 2u);
        EXPECT_EQ(sectionTitle(list, 0), "Last Visited Room");
        EXPECT_EQ(sectionTitle(list, 1), "Chat Rooms");
        // Reads the section's page and not the table's cells, so the check covers the
        // OFChatRoomInstance that the list now holds.
        auto* first = dynamic_cast<OFTableSectionDescription*>(list->sections()->objectAtIndex(0));
        ASSERT_TRUE(first && first->page() && first->page()->count() == 1);
        auto* last = dynamic_cast<OFChatRoomInstance*>(first->page()->objectAtIndex(0));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->roomName(), "Cave Talk");
    }
}

TEST(ChatRooms, ARoomFillsFromThePollerAndSendingKeepsTheKeyboardUp) {
    ChatOnDashboard s;
    addKinds(*s.chat, {room("r1", "Cave Talk")});
    auto* roomScreen = enterRoom(s);
    ASSERT_NE(roomScreen, nullptr);
    auto* empty = dynamic_cast<OFDeadEndErrorController*>(roomScreen->emptyTableController());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), "We're downloading messages in the background or no one has said anything yet.");
    // The 3 seconds are what the fixture stored as the chat frequency. Entering the room is what
    // applies it to the poller.
    EXPECT_DOUBLE_EQ(s.poller->getPollingFrequency(), 3.0);

    s.chat->say({"2", "Anyone made it past the waterfall?", "bird-cave", "Bird Cave"});
    // Runs 14 steps of 0.25 s, which is longer than the 3 s between polls, so at least one poll
    // comes due and is answered before the rows are read.
    s.wait(3.5);
    auto cells = ChatOnDashboard::rows<OFChatRoomChatMessageCell>(roomScreen->tableView());
    ASSERT_EQ(cells.size(), 1u);
    // The separator belongs to the name label and is there because this speaker has a game. The
    // game's own name stands in a second label, and the next speaker, without a game, shows the
    // bare name.
    EXPECT_EQ(cells[0]->playerNameLabel()->text(), "Kit | ");
    EXPECT_EQ(cells[0]->gameNameLabel()->text(), "Bird Cave");
    EXPECT_EQ(cells[0]->chatMessageLabel()->text(), "Anyone made it past the waterfall?");
    EXPECT_EQ(cells[0]->owner(), roomScreen);
    EXPECT_EQ(roomScreen->emptyTableController(), nullptr);

    // A second one goes below the first.
    s.chat->say({"3", "Yes! Hug the ceiling."});
    s.wait(3.5);
    cells = ChatOnDashboard::rows<OFChatRoomChatMessageCell>(roomScreen->tableView());
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1]->playerNameLabel()->text(), "Mira");  // no game: no separator
    EXPECT_EQ(cells[1]->chatMessageLabel()->text(), "Yes! Hug the ceiling.");

    OFChatRoomMessageBoxController* box = roomScreen->messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(UITestDriver::isShown(box->textEntryField()));
    s.tap(box->textEntryField());
    ASSERT_TRUE(UIKeyboard::isVisible());
    s.driver().typeText("Thanks <b>Mira</b> & Kit");
    s.driver().pressReturn();
    // Checked straight after Return and before settle(), while the send may still be on its way.
    // After settle() a loading screen could have come and gone unnoticed.
    auto* stack = dynamic_cast<OFNavigationController*>(s.nav());
    EXPECT_EQ(stack->loadingController(), nullptr);  // no loading screen while sending
    // The field is emptied when the line is sent, not when the server answers. A refused line
    // therefore has to be put back, which the next test covers.
    EXPECT_EQ(box->textEntryField()->text(), "");
    s.settle();
    const auto sent = s.server.requestsTo("/chat_messages.xml");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // The markup characters reach the server as typed. Together with the check on the last row
    // below, this shows that the text is neither stripped nor left escaped anywhere on its way out
    // and back.
    EXPECT_EQ(sent[0].param("chat_message[message]"), "Thanks <b>Mira</b> & Kit");
    EXPECT_TRUE(UIKeyboard::isVisible());
    EXPECT_TRUE(box->textEntryField()->isFirstResponder());

    // The player's own line comes back through the poller, as written, at
    // the bottom, in sight above the keyboard.
    s.wait(3.5);
    // Counted in the data, because with the keyboard up the table may have no room for all three
    // rows. Only the last one has to be among the visible cells.
    ASSERT_EQ(messageCount(roomScreen), 3u);
    cells = ChatOnDashboard::rows<OFChatRoomChatMessageCell>(roomScreen->tableView());
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back()->chatMessageLabel()->text(), "Thanks <b>Mira</b> & Kit");

    // An empty message is not sent: Send only puts the keyboard away.
    s.driver().pressReturn();
    s.settle();
    // Still the one request from before, so the second Return sent nothing.
    EXPECT_EQ(s.server.requestsTo("/chat_messages.xml").size(), 1u);
    EXPECT_FALSE(UIKeyboard::isVisible());
}

// A line the server refuses comes back into the field after the alert, to
// be sent again.
TEST(ChatRooms, ALineTheServerRefusesComesBackIntoTheField) {
    ChatOnDashboard s;
    addKinds(*s.chat, {room("r1", "Cave Talk")});
    auto* roomScreen = enterRoom(s);
    ASSERT_NE(roomScreen, nullptr);
    SocialTestServer::Fault refused;
    refused.status = 500;
    // Only the first send is refused. The fault is then used up, and sending the line again would
    // get the normal answer.
    refused.times = 1;
    s.server.setFault("/chat_messages.xml", refused);
    OFChatRoomMessageBoxController* box = roomScreen->messageBox();
    ASSERT_NE(box, nullptr);
    // The wait below looks for more alerts than there were before, so an alert that was already up
    // could not be taken for the refusal.
    const size_t alerts = UIAlertView::visibleAlerts().size();
    s.tap(box->textEntryField());
    s.driver().typeText("Anyone flying tonight?");
    s.driver().pressReturn();
    ASSERT_TRUE(s.spinUntil([&] { return UIAlertView::visibleAlerts().size() > alerts; }));
    // Read while the alert is still open, so the text is already back in the field before the
    // player answers.
    EXPECT_EQ(box->textEntryField()->text(), "Anyone flying tonight?");
    EXPECT_TRUE(s.driver().answerAlert("Ok"));
}

TEST(ChatRooms, LeavingStopsPollingAndComingBackRejoins) {
    ChatOnDashboard s;
    addKinds(*s.chat, {room("r1", "Cave Talk")});
    auto* roomScreen = enterRoom(s);
    ASSERT_NE(roomScreen, nullptr);
    s.wait(3.5);
    // Shows that the poller really does reach the server in this room. Without it, the unchanged
    // count further down would also hold for a poller that never ran.
    ASSERT_GE(s.polls(), 1u);

    // Another screen over the room: no polls while it shows.
    s.push<UIViewController>(OFControllerLoaderObjC::loader()->load("GameProfile"));
    EXPECT_DOUBLE_EQ(s.poller->getPollingFrequency(), 0.0);
    // Taken once the covering screen is up, so polls from before it do not count. The 10 s that
    // follow would have room for three polls at the chat frequency.
    const size_t polls = s.polls();
    s.wait(10);
    EXPECT_EQ(s.polls(), polls);

    // Back in the room: joined again, polling again.
    s.pop();
    ASSERT_EQ(s.top(), roomScreen);
    // The first "r1" is from entering and the second from coming back: the room joins again each
    // time it reappears, and polling resumes with it.
    EXPECT_EQ(s.chat->joins(), (std::vector<std::string>{"r1", "r1"}));
    EXPECT_DOUBLE_EQ(s.poller->getPollingFrequency(), 3.0);
    s.wait(3.5);
    EXPECT_GT(s.polls(), polls);

    // Out of the room for good: stopped.
    s.pop();
    EXPECT_DOUBLE_EQ(s.poller->getPollingFrequency(), 0.0);
}

TEST(ChatRooms, ALateRejoinAnswerDoesNotRestartPolling) {
    ChatOnDashboard s;
    addKinds(*s.chat, {room("r1", "Cave Talk")});
    auto* roomScreen = enterRoom(s);
    ASSERT_NE(roomScreen, nullptr);
    s.push<UIViewController>(OFControllerLoaderObjC::loader()->load("GameProfile"));
    // The fault is set only after enterRoom() has made its join, so it is the rejoin that gets
    // held and not the first entry.
    const char* join = "/chat_room_instances/join";
    SocialTestServer::Fault held;
    held.hold = true;
    s.server.setFault(join, held);
    // Back in the room, the rejoin goes out; the room is left before it answers.
    s.nav()->popViewControllerAnimated(true);
    // The clock is moved on by hand here, as the answer is held back and nothing may wait for it.
    // The 0.6 s let the animated pop run.
    s.driver().advance(0.6);
    ASSERT_EQ(s.top(), roomScreen);
    s.nav()->popViewControllerAnimated(true);
    s.driver().advance(0.6);
    ASSERT_NE(s.top(), roomScreen);
    // The order matters. The server must first have seen the second join and then be holding its
    // answer; only then does the release produce an answer that arrives after the room has gone.
    ASSERT_TRUE(s.spinUntil([&] { return s.chat->joins().size() == 2; }));
    ASSERT_TRUE(s.spinUntil([&] { return s.server.heldCount(join) == 1; }));
    s.server.releaseHeld(join);
    ASSERT_TRUE(s.server.waitForRequests(join, 1));
    s.settle();
    ASSERT_TRUE(s.spinUntil([&] { return s.quiet(); }));
    // Gives the late answer a last chance to do harm. If the room took it for a normal join, the
    // frequency would be back at 3 instead of 0.
    s.driver().advance(0.5);
    EXPECT_DOUBLE_EQ(s.poller->getPollingFrequency(), 0.0);
}

TEST(ChatRooms, ALostPlaceClosesTheRoomWithAnAlert) {
    ChatOnDashboard s;
    addKinds(*s.chat, {room("r1", "Cave Talk")});
    ASSERT_NE(enterRoom(s), nullptr);
    // Counts the kinds list and the room. The push adds one and the pop takes it off again, so
    // ending at depth - 1 means the room has also removed itself.
    const size_t depth = s.depth();
    s.push<UIViewController>(OFControllerLoaderObjC::loader()->load("GameProfile"));
    // Away too long: the place went to someone else and the room filled up.
    s.chat->setLastRoom("77", "");
    // Puts "r1" at 20 of 20, its full capacity. The pop below brings the room back, which joins
    // again and is now refused.
    s.chat->setRoomUsers("r1", 20);
    s.pop();
    UIAlertView* alert = ChatOnDashboard::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Room Full!");
    EXPECT_EQ(alert->message(), "Sorry, you've lost your spot due to inactivity.");
    EXPECT_EQ(s.depth(), depth - 1);
    EXPECT_NE(kinds(s), nullptr);
}

TEST(ChatRooms, TheSpeakersGameLinksOnlyWhenItCanBeOpened) {
    struct Case {
        const char* gameId;
        bool owned;
        const char* iconUrl;
        bool links;
    };
    // An owned game and an icon address together do not help a game whose id is "null". For
    // "bird-cave" the owned flag alone decides, since its two cases are otherwise equal.
    const Case cases[] = {
        {"null", true, "http://127.0.0.1:1/icon.png", false},
        {"", true, "http://127.0.0.1:1/icon.png", false},
        {"bird-cave", false, "", false},
        {"bird-cave", true, "", true},
        {"harbour", false, "http://127.0.0.1:1/icon.png", true},
    };
    // These messages are built by hand and go to the static check directly, before any dashboard
    // exists. The part after the loop sends one through the server and the poller.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gameId) + (c.owned ? " owned" : "") + (*c.iconUrl ? " icon" : ""));
        OFChatMessage* message = NSCreate<OFChatMessage>();
        OFUser* user = peopleUser("2", "Kit");
        user->setLastPlayedGameId(c.gameId);
        message->setUser(user);
        message->setDoesLocalPlayerOwnGame(c.owned);
        message->setPlayerCurrentGameIconUrl(c.iconUrl);
        EXPECT_EQ(OFChatRoomChatMessageCell::shouldGameNameLink(message), c.links);
    }

    // Through the room: the "null" game is named but opens nothing.
    ChatOnDashboard s;
    addKinds(*s.chat, {room("r1", "Cave Talk")});
    auto* roomScreen = enterRoom(s);
    ASSERT_NE(roomScreen, nullptr);
    s.chat->say({"2", "hi", "null", "Harbour Lights", "", true});
    s.wait(3.5);
    const auto cells = ChatOnDashboard::rows<OFChatRoomChatMessageCell>(roomScreen->tableView());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->gameNameLabel()->text(), "Harbour Lights");
    const size_t depth = s.depth();
    // The handler is called directly, so it has to refuse by itself, whatever the label does with
    // touches.
    cells[0]->onClickedGameName();
    s.settle();
    // Depth and top screen are both compared, because a replaced screen would leave the depth
    // unchanged.
    EXPECT_EQ(s.depth(), depth);
    EXPECT_EQ(s.top(), roomScreen);
}

TEST(ChatRooms, TheKeyboardMovesTheLastRowsUpButNeverAShortRoomsTop) {
    ChatOnDashboard s;
    addKinds(*s.chat, {room("r1", "Cave Talk")});
    auto* roomScreen = enterRoom(s);
    ASSERT_NE(roomScreen, nullptr);
    UITableView* table = roomScreen->tableView();
    // One line, shorter than the table even with the keyboard up: its top stays in place.
    s.chat->say({"2", "one"});
    s.wait(3.5);
    ASSERT_EQ(messageCount(roomScreen), 1u);
    s.tap(roomScreen->messageBox()->textEntryField());
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_TRUE(roomScreen->isKeyboardShown());
    // Makes sure the case is the intended one: the content fits even into the table with the
    // keyboard up. There is nothing to scroll, so lifting the row by the keyboard's height would
    // push it out at the top.
    ASSERT_LT(table->contentSize().height, table->frame().size.height);
    EXPECT_EQ(table->contentOffset().y, 0.0f);
    // The toggle puts it away and brings it back.
    roomScreen->messageBox()->toggleKeyboardNow();
    s.driver().advance(0.5);
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_FALSE(roomScreen->isKeyboardShown());
    EXPECT_EQ(table->contentOffset().y, 0.0f);

    // Lines taller than what the keyboard leaves: the last one is lifted into sight.
    s.chat->say({"3", "two"});
    s.chat->say({"2", "three"});
    s.wait(3.5);
    ASSERT_EQ(messageCount(roomScreen), 3u);
    roomScreen->messageBox()->toggleKeyboardNow();
    s.driver().advance(0.5);
    ASSERT_TRUE(UIKeyboard::isVisible());
    // This is how far the content is taller than the table, and so the offset at which the last
    // row ends on the table's lower edge. Content of 300 in a table of 200 would give 100. It
    // hides the helper room() for the rest of the test.
    const float room = static_cast<float>(table->contentSize().height - table->frame().size.height);
    // Without an overflow the expected offset would be 0, the same as in the short room, and the
    // comparison would prove nothing.
    ASSERT_GT(room, 0.0f);
    EXPECT_EQ(table->contentOffset().y, room);
}

TEST(ChatRooms, ParentalControlsKeepTheLauncherShut) {
    ChatOnDashboard s;
    addKinds(*s.chat, {room("r1", "Cave Talk")});
    // The flag is global and outlives this dashboard, so the fixture's destructor sets it back to
    // false. It has to be on before launch(), which is where it is consulted.
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(true);
    s.launch();
    UIAlertView* alert = ChatOnDashboard::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "Chat room use is disabled due to the parental controls on this device.");
    EXPECT_FALSE(VuzoVedev::isDashboardHubOpen());
    // The refusal comes before any network traffic: the kinds are not even asked for.
    EXPECT_TRUE(s.server.requestsTo("/chat_room_definitions.xml").empty());
}

TEST(ChatRooms, OnBothScreensARoomShowsItsLinesAndTheTypesKeepTheirHeightAfterIt) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        ChatOnDashboard s(profile);
        addKinds(*s.chat, {room("r1", "Cave Talk")});
        s.launch();
        auto* list = kinds(s);
        ASSERT_NE(list, nullptr);
        // Both frames are copied before the room opens, as the values to return to. The height
        // check after it keeps a collapsed table from passing as unchanged later.
        const CGRect before = list->tableView()->frame(), screen = list->view()->frame();
        ASSERT_GT(before.size.height, 100.0f);
        auto* cell = row<OFChatRoomDefinitionCell>(list, 0, __LINE__);
        ASSERT_NE(cell, nullptr);
        s.tap(cell);
        auto* roomScreen = dynamic_cast<OFChatRoomController*>(s.top());
        ASSERT_NE(roomScreen, nullptr);

        // The first line comes in while the empty-data message shows: the
        // list starts at its top, the line in sight.
        s.chat->say({"2", "Anyone made it past the waterfall?", "bird-cave", "Bird Cave"});
        s.wait(3.5);
        ASSERT_EQ(messageCount(roomScreen), 1u);
        UITableView* table = roomScreen->tableView();
        EXPECT_EQ(table->contentOffset().y, 0.0f);
        const auto lines = ChatOnDashboard::rows<OFChatRoomChatMessageCell>(table);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(UITestDriver::isShown(lines[0]->chatMessageLabel()));

        // Straight back to the types: laid out as before, under no bottom view.
        s.pop();
        ASSERT_EQ(s.top(), list);
        EXPECT_EQ(s.framed()->customBottomView(), nullptr);
        // The room shows its message box at the bottom, and a list still laid out around it would
        // come back with a different height. The table and the whole view are therefore both
        // compared.
        EXPECT_EQ(list->tableView()->frame().size.height, before.size.height);
        EXPECT_EQ(list->view()->frame().size.height, screen.size.height);
        // The row is looked up again, since the list may have built new cells while the room was
        // over it.
        cell = row<OFChatRoomDefinitionCell>(list, 0, __LINE__);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(UITestDriver::isShown(cell));
    }
}
