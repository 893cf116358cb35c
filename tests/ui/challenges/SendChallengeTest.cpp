// On the large screen, where the header and every friend show at once.
// Sending a challenge and a challenge's result, opened by the game's own
// calls over the game, against the loopback server: the header's type, the
// friends picked in order, the message, the answers and their alerts, the
// refresh delay, and the result screens' three cases with the game's
// challenge delegate told of every way out.
#include <gtest/gtest.h>

#include "ChallengesFixture.h"
#include "../support/OrdinaryRefusals.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDetailFrame.h"
#include "OFClientCallRecord.h"
#include "OFCompletedChallengeHeaderController.h"
#include "OFCompressableData.h"
#include "OFDefaultTextField.h"
#include "OFReachability.h"
#include "OFSelectableUserCell.h"
#include "OFSendChallengeController.h"
#include "OFSendChallengeHeaderController.h"
#include "OFTableSectionDescription.h"
#include "SystemConfiguration/SCNetworkReachability.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

using Method = OFChallengeDelegate::Method;

// The game's own call: its challenge of that type sent through the send screen.
// `settle` false: the requests still running (a held answer) are not waited for.
OFSendChallengeController* openSend(ChallengesOnDashboard& d, const std::string& definitionId = "d-multi",
                                    bool settle = true) {
    // The definition carries its id alone, so the title the header shows has to come from the
    // server's answer for that type.
    OFChallengeDefinition* definition = NSCreate<OFChallengeDefinition>();
    definition->setResourceId(definitionId);
    // The challenge's description is given here by the game. The tests find it again in the
    // header's label and in the request as challenge_description, so changing this text means
    // changing those checks too.
    OFChallenge* challenge = NSMakeAutoreleased<OFChallenge>([&](OFChallenge* c) {
        return c->initWithDefinition(definition, "Fly 500 m without a seed", NSData::dataWithBytes("seed-1", 6));
    });
    challenge->displayAndSendChallenge();
    // The driver's clock has to move before the top screen is read; d.top() is asked for only once
    // the opening has had this time.
    d.driver().advance(0.7);
    // Null when another screen is on top, which is why the callers assert on the result before
    // they use it.
    auto* send = dynamic_cast<OFSendChallengeController*>(d.top());
    // The friends' answer comes from the server's thread.
    if (send) d.spinUntil([&] { return send->sections() != nullptr || send->emptyTableController() != nullptr; });
    // A full settle would wait for an answer that the caller releases only after this function
    // returns, so that case takes the driver's short settle instead.
    if (settle) d.settle();
    else d.driver().settle(2);
    return send;
}

// Gives null when the table's header is of another kind, as on the result screen, where it is an
// OFCompletedChallengeHeaderController.
OFSendChallengeHeaderController* sendChallengeHeaderOf(OFSendChallengeController* send) {
    return dynamic_cast<OFSendChallengeHeaderController*>(send->tableHeaderController());
}

// Finds a friend's row by user id, not by position, and gives null when no row matches. The tests
// call it afresh for each check and do not hold on to a cell across taps.
OFSelectableUserCell* rowOf(ChallengesOnDashboard& d, OFSendChallengeController* send, const std::string& userId) {
    (void)d;
    // A cell whose resource is not an OFUser fails the cast and is passed over.
    for (OFSelectableUserCell* cell : ChallengesOnDashboard::rows<OFSelectableUserCell>(send))
        if (auto* user = dynamic_cast<OFUser*>(cell->resource()); user && user->resourceId() == userId) return cell;
    return nullptr;
}

// A tap toggles the friend: the first picks, a second drops. ASSERT_NE leaves only this helper
// when the row is missing, so the calling test runs on with the failure recorded.
void tapFriend(ChallengesOnDashboard& d, OFSendChallengeController* send, const std::string& userId) {
    OFSelectableUserCell* cell = rowOf(d, send, userId);
    ASSERT_NE(cell, nullptr) << userId;
    d.driver().tap(cell);
    d.driver().advance(0.1);
}

// Collects the values sent under one key, in the order they came, since a form may repeat a key:
// challenge_user_ids[] for three friends gives {"4", "2", "3"}. An empty result means the key was
// not sent, while {""} means it was sent with an empty value. Comparing with a one-element vector
// therefore also proves the key came exactly once.
std::vector<std::string> values(const SocialTestServer::Params& params, const std::string& key) {
    std::vector<std::string> out;
    for (const auto& [k, v] : params)
        if (k == key) out.push_back(v);
    return out;
}

std::string sendChallengeAlertText(UIAlertView* alert) { return alert ? alert->title() + " / " + alert->message() : "<none>"; }

// A refusal is told by one alert, `text` ("title / message"), over the send
// screen, which stays; the alert is answered.
void expectOneAlertOverSend(ChallengesOnDashboard& d, OFSendChallengeController* send, const std::string& text) {
    // The refusal comes back over the loopback server, so the alert is waited for and not expected
    // at once. The ASSERTs here end only this helper, so a caller with a loop checks
    // HasFatalFailure() after it.
    ASSERT_TRUE(d.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
    d.driver().advance(0.5);  // past the moment a second word would come
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(sendChallengeAlertText(UIAlertView::visibleAlerts()[0]), text);
    EXPECT_EQ(d.top(), send);
    // The alert has to be answered before the next case: one left standing would satisfy the next
    // call's wait at once and be counted beside the new one.
    ASSERT_TRUE(d.driver().answerAlert("OK"));
}

}  // namespace

// Holds back the type's answer so that both states of the header can be checked, first
// "Loading..." and then the type's title, while the friends' list loads as usual beside it.
TEST(SendChallenge, GameOpensItOverTheGameWithTheTypeInItsHeader) {
    ChallengesOnDashboard d("ipad");
    befriend(d);
    const char* type = "/challenge_definitions/d-multi.xml";
    SocialTestServer::Fault held;
    held.hold = true;
    // Set before the screen opens, because opening it is what asks for the type.
    d.server.setFault(type, held);
    // Emptied just before the opening, so that whatever the set-up recorded does not count against
    // the check below.
    OFClientCallRecord::clear();
    OFSendChallengeController* send = openSend(d, "d-multi", false);
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(OFClientCallRecord::calls().empty()) << "opened, not recorded";
    EXPECT_EQ(send->title(), "Challenge Friends");
    EXPECT_FALSE(send->isCompleted());
    // The first screen of its modal still shows its bar: the title and the way out.
    ASSERT_NE(send->navigationController(), nullptr);
    EXPECT_FALSE(send->navigationController()->isNavigationBarHidden());
    OFSendChallengeHeaderController* header = sendChallengeHeaderOf(send);
    ASSERT_NE(header, nullptr);
    // One request for the friends, without a challenger: nobody sent this challenge to the player.
    // The result screen makes the same request with challenger_user_id set.
    auto users = d.server.requestsTo("/users.xml");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].param("scope"), "people-of-interest");
    EXPECT_FALSE(users[0].hasParam("challenger_user_id"));
    ASSERT_EQ(send->sections()->count(), 1u);
    EXPECT_EQ(dynamic_cast<OFTableSectionDescription*>(send->sections()->objectAtIndex(0))->title(), "Friends To Challenge");
    EXPECT_EQ(ChallengesOnDashboard::rows<OFSelectableUserCell>(send).size(), 4u);
    // The type has not answered yet: "Loading...", and the header keeps itself.
    ASSERT_TRUE(d.spinUntil([&] { return d.server.heldCount(type) == 1; }));
    // Checked only once the server holds the request, so the header is known to be waiting for an
    // answer and not merely slow to ask.
    EXPECT_FALSE(header->finishedDownloadingChallenge());
    EXPECT_EQ(header->titleLabel()->text(), "Loading...");
    EXPECT_TRUE(header->isKeptAlive());
    d.server.releaseHeld(type);
    ASSERT_TRUE(d.spinUntil([&] { return header->finishedDownloadingChallenge(); }));
    d.settle();
    // The two labels have different sources: the title came with the answer just released, the
    // description from the challenge the game made.
    EXPECT_EQ(header->titleLabel()->text(), "Cave Sprint");
    EXPECT_EQ(header->descriptionLabel()->text(), "Fly 500 m without a seed");
    // The header's hold on itself has to end with the download, or it would outlive its screen.
    EXPECT_FALSE(header->isKeptAlive());
    EXPECT_TRUE(d.game->driver().findByText("Cave Sprint") != nullptr);
}

// Told once, by the header's alert: a refused type brings no error of the
// request layer beside it.
TEST(SendChallenge, TypeThatFailsOrIsEmptyLeavesLoadingUnderAnAlert) {
    // Three failures that must look alike to the player: an id this test sets nothing up for, a
    // good answer with no definition in it, and a status of 500.
    for (const char* definitionId : {"d-missing", "d-empty", "d-refused"}) {
        SCOPED_TRACE(definitionId);
        ChallengesOnDashboard d("ipad");
        // With error screens allowed, finding the send screen still on top means that none was
        // pushed; with them off, that check would prove little.
        VuzoVedev::allowErrorScreens(true);  // as a started client does
        befriend(d);
        SocialTestServer::Fault refused;
        refused.status = 500;
        d.server.setFault("/challenge_definitions/d-refused.xml", refused);
        d.server.route("GET", "/challenge_definitions/d-empty.xml", [](const SocialTestServer::LoggedRequest&, const std::string&) {
            // The status is 200 and the list is empty, so the failure can be told only from the
            // content.
            return SocialTestServer::Reply{200, SocialTestServer::list("challenge_definitions", {})};
        });
        OFSendChallengeController* send = openSend(d, definitionId);
        ASSERT_NE(send, nullptr);
        ASSERT_TRUE(d.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
        // Past the moment an error screen would be pushed.
        d.driver().advance(0.5);
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
        EXPECT_EQ(sendChallengeAlertText(UIAlertView::visibleAlerts()[0]),
                  "Error Occurred / VuzoVedev failed downloading data. Please check your connection and try again.");
        EXPECT_EQ(d.top(), send);
        OFSendChallengeHeaderController* header = sendChallengeHeaderOf(send);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->titleLabel()->text(), "Loading...");
        // A failed download must end the header's hold on itself just as a good one does.
        EXPECT_FALSE(header->isKeptAlive());
        d.driver().answerAlert("OK");
    }
}

// Each kind of refusal of the type's download is one alert, the header's.
TEST(SendChallenge, EveryRefusalOfTheTypeIsOneAlert) {
    // Each case gets its own dashboard because the type is asked for when the screen opens, so the
    // fault has to be in place before openSend.
    for (const RefusalCase& c : representativeRefusals()) {
        SCOPED_TRACE(c.what);
        ChallengesOnDashboard d("ipad");
        VuzoVedev::allowErrorScreens(true);  // as a started client does
        befriend(d);
        d.server.setFault("/challenge_definitions/d-multi.xml", c.fault);
        OFSendChallengeController* send = openSend(d);
        ASSERT_NE(send, nullptr);
        expectOneAlertOverSend(
            d, send, "Error Occurred / VuzoVedev failed downloading data. Please check your connection and try again.");
        // A fatal failure inside the helper ends only the helper; without this return the
        // remaining cases would run on after it.
        if (HasFatalFailure()) return;
    }
}

// Follows a whole send: picks, button, request, calls to the game, closing. The request must carry
// the friends in the order of the taps, not in the order of the rows.
TEST(SendChallenge, SendsTheFriendsInTheOrderPickedWithThePlaceholderAsMessageAndCloses) {
    ChallengesOnDashboard d("ipad");
    befriend(d);
    // The set names the delegate methods this game has; game->calls then lists those called, in
    // order.
    ChallengeTestDelegate* game = d.useDelegate({OFChallengeDelegate::kUserSentChallenges,
                                                 OFChallengeDelegate::kSendChallengeScreenClosed});
    OFSendChallengeController* send = openSend(d);
    ASSERT_NE(send, nullptr);
    // Ash, Kit and Mira in that order; Bea picked and dropped again.
    for (const char* id : {"4", "2", "5", "3", "5"}) tapFriend(d, send, id);
    // The selection grows as 4; 4, 2; 4, 2, 5; 4, 2, 5, 3. The second tap on 5 takes it out of the
    // middle, and the others keep their order: 4, 2, 3.
    EXPECT_EQ(send->selectedUserIds(), (std::vector<std::string>{"4", "2", "3"}));
    for (const auto& [id, checked] : {std::pair{"2", true}, {"3", true}, {"4", true}, {"5", false}})
        EXPECT_EQ(rowOf(d, send, id)->checked(), checked) << id;
    OFSendChallengeHeaderController* header = sendChallengeHeaderOf(send);
    ASSERT_NE(header, nullptr);
    // The field has to be empty here, since that is the case in which the placeholder is sent as
    // the message.
    ASSERT_EQ(header->userMessageTextField()->text(), "");
    d.driver().tap(header->sendChallengeButton());
    // The wait ends as soon as one call is recorded, and the list is compared right after it, so
    // the close has to follow the send without a further wait.
    ASSERT_TRUE(d.spinUntil([&] { return !game->calls.empty(); }));
    EXPECT_EQ(game->calls, (std::vector<std::string>{"userSentChallenges", "sendChallengeScreenClosed"}));
    const auto sent = d.server.challengesSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(values(sent[0], "challenge_user_ids[]"), (std::vector<std::string>{"4", "2", "3"}));
    EXPECT_EQ(values(sent[0], "challenge_definition_id"), (std::vector<std::string>{"d-multi"}));
    EXPECT_EQ(values(sent[0], "challenge_description"), (std::vector<std::string>{"Fly 500 m without a seed"}));
    EXPECT_EQ(values(sent[0], "challenge_user_message"),
              (std::vector<std::string>{header->userMessageTextField()->placeholder()}));
    // A fresh challenge answers no earlier one, so the key must be missing altogether and not just
    // empty.
    EXPECT_TRUE(values(sent[0], "challenge_response_to_challenge_id").empty());
    // Gives the closing time to finish; a null root controller then shows that the dashboard is
    // gone and the game is alone again.
    d.driver().advance(0.8);
    EXPECT_FALSE((VuzoVedev::getRootController() != nullptr));
}

// A refused send is told once, by the screen's alert.
TEST(SendChallenge, RefusalsAlertAndKeepTheScreenWithItsSelection) {
    ChallengesOnDashboard d("ipad");
    VuzoVedev::allowErrorScreens(true);  // as a started client does
    befriend(d);
    ChallengeTestDelegate* game = d.useDelegate({OFChallengeDelegate::kUserSentChallenges,
                                                 OFChallengeDelegate::kSendChallengeScreenClosed});
    OFSendChallengeController* send = openSend(d);
    ASSERT_NE(send, nullptr);
    UIButton* button = sendChallengeHeaderOf(send)->sendChallengeButton();

    // With nobody picked the alert is there right after the tap, so there is no wait: the refusal
    // is made on the device and no request goes out.
    d.driver().tap(button);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(sendChallengeAlertText(UIAlertView::visibleAlerts()[0]),
              "No Friends Selected / You must select at least one friend to challenge.");
    d.driver().answerAlert("OK");

    tapFriend(d, send, "3");
    SocialTestServer::Fault refused;
    refused.status = 422;
    // Faulted only now, after the screen has opened and a friend is picked, so that the send is
    // the step that fails.
    d.server.setFault("/challenges.xml", refused);
    d.driver().tap(button);
    ASSERT_TRUE(d.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
    d.driver().advance(0.5);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(sendChallengeAlertText(UIAlertView::visibleAlerts()[0]),
              "An error occurred / Your challenge was not submitted. Please try again.");
    EXPECT_EQ(d.top(), send);
    d.driver().answerAlert("OK");
    // Looks again after the alert has gone, because answering it must not close the screen either.
    d.driver().advance(0.3);
    EXPECT_EQ(d.top(), send);
    // The pick survives in both the list of ids and the row's check mark, so the player can press
    // the button again without choosing anew.
    EXPECT_EQ(send->selectedUserIds(), (std::vector<std::string>{"3"}));
    EXPECT_TRUE(rowOf(d, send, "3")->checked());
    EXPECT_TRUE(game->calls.empty());
    EXPECT_TRUE((VuzoVedev::getRootController() != nullptr));

    // Offline: nothing goes out.
    OFReachability::instance()->_setReachabilityFromFlags(0);
    // Submits directly with the reachability flags at 0, meaning no network. Mira is still
    // selected, so it is the connection, not an empty selection, that stops the send.
    send->submitChallenge();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(sendChallengeAlertText(UIAlertView::visibleAlerts()[0]),
              "No internet connection / You must have an internet connection to submit challenges.");
    d.driver().answerAlert("OK");
    // The reachability object is shared by the process, so it is set back before the test ends;
    // otherwise later tests would start offline.
    OFReachability::instance()->_setReachabilityFromFlags(kSCNetworkReachabilityFlagsReachable);
    // Of the three attempts only the one refused with 422 reached the server; the empty selection
    // and the offline one add nothing to the count.
    EXPECT_EQ(d.server.requestsTo("/challenges.xml").size(), 1u);
    EXPECT_TRUE(game->calls.empty());
}

// Both runs have kCreateStrongerChallenge, so kUserRestartedCreateChallenge alone decides whether
// the button shows. The tap is nevertheless reported through createStrongerChallenge, followed by
// the closing of the screen.
TEST(SendChallenge, StrongerChallengeButtonOnlyForGamesThatMakeOne) {
    for (const bool makesOne : {true, false}) {
        SCOPED_TRACE(makesOne);
        ChallengesOnDashboard d("ipad");
        befriend(d);
        std::set<Method> methods{OFChallengeDelegate::kSendChallengeScreenClosed, OFChallengeDelegate::kCreateStrongerChallenge};
        if (makesOne) methods.insert(OFChallengeDelegate::kUserRestartedCreateChallenge);
        ChallengeTestDelegate* game = d.useDelegate(methods);
        OFSendChallengeController* send = openSend(d);
        ASSERT_NE(send, nullptr);
        OFSendChallengeHeaderController* header = sendChallengeHeaderOf(send);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(UITestDriver::isShown(header->tryAgainButton()), makesOne);
        UIView* bottom = makesOne ? static_cast<UIView*>(header->tryAgainButton()) : header->userMessageTextField();
        // The header ends 20 points under its lowest visible control, so it shrinks when the
        // button is missing. If that control starts at 200 and is 40 high, the header is 260 high.
        EXPECT_FLOAT_EQ(header->view()->frame().size.height, bottom->frame().origin.y + bottom->frame().size.height + 20);
        // Without the button there is nothing to tap, and the layout check was the whole case.
        if (!makesOne) continue;
        d.driver().tap(header->tryAgainButton());
        d.driver().advance(0.8);
        EXPECT_EQ(game->calls, (std::vector<std::string>{"createStrongerChallenge", "sendChallengeScreenClosed"}));
        EXPECT_FALSE((VuzoVedev::getRootController() != nullptr));
    }
}

// Counts the requests for friends around the five-second mark: still one at 4.9 s, and the second
// only after the clock has passed 5 s, at 5.1 s.
TEST(SendChallenge, EveryRefreshAfterTheFirstWaitsFiveSecondsBehindTheLoadingScreen) {
    ChallengesOnDashboard d("ipad");
    befriend(d);
    OFSendChallengeController* send = openSend(d);
    ASSERT_NE(send, nullptr);
    ASSERT_EQ(d.server.requestsTo("/users.xml").size(), 1u);
    // The opening has already used up the refresh that goes without delay, so the flag is set
    // before the reload is asked for.
    EXPECT_TRUE(send->stallNextRefresh());
    send->reloadDataFromServer();
    auto* stack = dynamic_cast<OFNavigationController*>(d.nav());
    ASSERT_NE(stack, nullptr);
    EXPECT_NE(stack->loadingController(), nullptr);
    d.driver().advance(4.9);
    EXPECT_EQ(d.server.requestsTo("/users.xml").size(), 1u);
    d.driver().advance(0.2);
    // The clock only lets the request start; the server logs it on its own thread, so its arrival
    // is waited for.
    ASSERT_TRUE(d.spinUntil([&] { return d.server.requestsTo("/users.xml").size() >= 2; }));
    d.settle();
    // The reload replaces the rows: four again, not eight.
    EXPECT_EQ(ChallengesOnDashboard::rows<OFSelectableUserCell>(send).size(), 4u);
}

// A won challenge that allows several attempts opens the send screen under a result header. The
// player's result goes out as a new challenge, with the challenger already picked.
TEST(ChallengeResult, WonMultiAttemptChallengeIsSentBackToTheCheckedChallengerWithTheResult) {
    ChallengesOnDashboard d("ipad");
    befriend(d);
    ChallengeTestDelegate* game = d.useDelegate({OFChallengeDelegate::kUserSentChallenges,
                                                 OFChallengeDelegate::kSendChallengeScreenClosed});
    OFChallengeToUser* record = finished("d-multi", true, kChallengeResultRecipientWon);
    record->displayCompletionWithData(NSData::dataWithBytes("best-640", 8), "Beat my 640 m");
    d.driver().advance(0.7);
    auto* send = dynamic_cast<OFSendChallengeController*>(d.top());
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(d.spinUntil([&] { return send->sections() != nullptr; }));
    d.settle();
    EXPECT_EQ(send->title(), "Challenge Result");
    EXPECT_TRUE(send->isCompleted());
    auto users = d.server.requestsTo("/users.xml");
    ASSERT_EQ(users.size(), 1u);
    // The challenger's id goes along with the request for friends, which sets this list apart from
    // the one for a fresh challenge.
    EXPECT_EQ(users[0].param("challenger_user_id"), "2");
    auto* header = dynamic_cast<OFCompletedChallengeHeaderController*>(send->tableHeaderController());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->actionButton()->titleForState(UIControlStateNormal), "Send Result As Challenge");
    EXPECT_TRUE(UITestDriver::isShown(header->userMessageTextField()));
    EXPECT_EQ(header->challengeDescriptionContainer()->challengerNameLabel()->text(), "Kit");
    // Kit is selected without any tap, and the row's check mark must agree with the list of ids.
    EXPECT_EQ(send->selectedUserIds(), (std::vector<std::string>{"2"}));
    ASSERT_NE(rowOf(d, send, "2"), nullptr);
    EXPECT_TRUE(rowOf(d, send, "2")->checked());

    d.driver().tap(header->actionButton());
    ASSERT_TRUE(d.spinUntil([&] { return !game->calls.empty(); }));
    const auto sent = d.server.requestsTo("/challenges.xml");
    ASSERT_EQ(sent.size(), 1u);
    // This key ties the new challenge to the one it answers, and the text given to
    // displayCompletionWithData becomes the new description.
    EXPECT_EQ(sent[0].param("challenge_response_to_challenge_id"), "cu1");
    EXPECT_EQ(sent[0].param("challenge_description"), "Beat my 640 m");
    std::string blob;
    // Uploaded bytes are kept apart from the plain parameters. If no blob has this name the string
    // stays empty and the comparison below fails.
    for (const auto& [name, bytes] : sent[0].blobBodies)
        if (name == "challenge_user_data") blob = bytes;
    // The upload is the serialized form of the data, so the eight bytes pass through the same
    // serializer before they are compared.
    NSData* expected = OFCompressableData::serializedDataFromData(NSData::dataWithBytes("best-640", 8));
    EXPECT_EQ(blob, std::string(expected->view()));
    EXPECT_EQ(game->calls, (std::vector<std::string>{"userSentChallenges", "sendChallengeScreenClosed"}));
}

// Covers the results that are not sent on: a lost challenge offers another try, a one-shot
// challenge only "OK", even when won. The completed header is then the screen itself, not the
// header of a friends' table.
TEST(ChallengeResult, OtherResultsShowTheHeaderAloneWithOneButtonUnderTheBubble) {
    // The methods are those the game has, and the calls are what it must be told, in order, once
    // the button is tapped.
    struct Case {
        const char* name;
        bool multiAttempt;
        int result;
        std::set<Method> methods;
        const char* button;
        std::vector<std::string> calls;
    };
    // The one-shot case has the restart method too, yet expects only the close: "OK" must not
    // restart anything.
    const Case cases[] = {
        {"lost, the game restarts", true, kChallengeResultRecipientLost,
         {OFChallengeDelegate::kUserRestartedChallenge, OFChallengeDelegate::kCompletedChallengeScreenClosed},
         "Try Again", {"userRestartedChallenge", "completedChallengeScreenClosed"}},
        // A game without the restart method only sees the screen close.
        {"lost, the game cannot restart", true, kChallengeResultRecipientLost,
         {OFChallengeDelegate::kCompletedChallengeScreenClosed}, "Try Again", {"completedChallengeScreenClosed"}},
        {"one-shot", false, kChallengeResultRecipientWon,
         {OFChallengeDelegate::kUserRestartedChallenge, OFChallengeDelegate::kCompletedChallengeScreenClosed}, "OK",
         {"completedChallengeScreenClosed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChallengesOnDashboard d;
        ChallengeTestDelegate* game = d.useDelegate(c.methods);
        OFChallengeToUser* record = finished(c.multiAttempt ? "d-multi" : "d-one", c.multiAttempt, c.result);
        record->displayCompletionWithData(NSData::dataWithBytes("best", 4), "Beat my 640 m");
        d.driver().advance(0.7);
        d.settle();
        auto* header = dynamic_cast<OFCompletedChallengeHeaderController*>(d.top());
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->title(), "Challenge Result");
        // With no send screen behind it the header has nobody to send to, which is also why no
        // friends are requested further down.
        EXPECT_EQ(header->sendChallengeController(), nullptr);
        EXPECT_EQ(header->actionButton()->titleForState(UIControlStateNormal), c.button);
        EXPECT_FALSE(UITestDriver::isShown(header->userMessageTextField()));
        EXPECT_FALSE(UITestDriver::isShown(header->personalMessageLabel()));
        UIView* bubble = header->challengeDescriptionContainer()->speechBubble();
        // The bubble and the button may lie in different parent views, so the bubble's frame is
        // converted to the button's coordinates before the two are compared. A bubble at 100 that
        // is 80 high puts the button at 200.
        const CGRect under = bubble->superview()->convertRectToView(bubble->frame(), header->actionButton()->superview());
        EXPECT_FLOAT_EQ(header->actionButton()->frame().origin.y, under.origin.y + under.size.height + 20);
        EXPECT_TRUE(d.server.requestsTo("/users.xml").empty());
        d.driver().tap(header->actionButton());
        d.driver().advance(0.8);
        EXPECT_EQ(game->calls, c.calls);
        EXPECT_FALSE((VuzoVedev::getRootController() != nullptr));
    }
}

// Every kind of refusal of a send (a status of the server's or a connection
// that drops) is told by one alert, the screen's; the screen stays.
TEST(SendChallenge, EveryRefusalOfASendIsOneAlert) {
    // One screen serves all the refusals, unlike the test of the type's download, because a send
    // can be repeated without opening the screen again.
    ChallengesOnDashboard d("ipad");
    VuzoVedev::allowErrorScreens(true);  // as a started client does
    befriend(d);
    OFSendChallengeController* send = openSend(d);
    ASSERT_NE(send, nullptr);
    UIButton* button = sendChallengeHeaderOf(send)->sendChallengeButton();
    // Picked once, before the loop: each later round relies on the selection having survived the
    // refusal before it. Were it lost, the alert would read "No Friends Selected" and the text
    // check would fail.
    tapFriend(d, send, "3");
    for (const RefusalCase& c : ordinaryRefusals()) {
        SCOPED_TRACE(c.what);
        d.server.setFault("/challenges.xml", c.fault);
        d.driver().tap(button);
        expectOneAlertOverSend(d, send, "An error occurred / Your challenge was not submitted. Please try again.");
        if (HasFatalFailure()) return;
        // Lets the answered alert go before the button is tapped for the next refusal.
        d.driver().advance(0.3);
    }
}
