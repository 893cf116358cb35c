// Review pictures of the challenge screens over the game, on the phone and on
// the large screen: the pending list the game's challenges launcher opens (a
// new and a sent row), the types list alone and compared with a friend (the
// winner icon), a type's history (won, lost, new, sent), a challenge's page
// with its speech bubble and start button, the send screen the game opens
// with friends checked, and the result screen in its three cases.
// BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ChallengesFixture.h"
#include "OFChallengeDetailController.h"
#include "OFChallengeToUserCell.h"
#include "OFCompletedChallengeHeaderController.h"
#include "OFSelectableUserCell.h"
#include "OFSendChallengeController.h"
#include "OFTabbedPageHeaderController.h"

namespace {

// Robin's challenges of one type: pending, a new one from Kit and one sent
// to Bea; done, one won against Mira and one lost to Ash (the type's
// history shows all four); the types' totals, Kit's wins beside them.
void serveChallenges(ChallengesOnDashboard& d) {
    d.challenges->addChallenge({"c1", "d-multi", "2", "Fly 500 m without touching a stalactite", "Beat this!"});
    d.challenges->addChallenge({"c2", "d-multi", "3", "Fly 700 m in the night cave", "Your turn, Robin"});
    d.challenges->addChallenge({"c3", "d-multi", "4", "Collect 40 seeds in one flight", ""});
    d.challenges->addChallenge({"c4", "d-multi", "77", "Fly 900 m through the night cave", "Good luck!"});
    d.challenges->addRecord({"cu1", "c1", "77"});
    d.challenges->addRecord({"cu2", "c2", "77", "win", true, 1, true, "%@ flew 720 m"});
    d.challenges->addRecord({"cu3", "c3", "77", "lose", true, 2, true, "%@ collected 31 seeds"});
    d.challenges->addRecord({"cu4", "c4", "5"});
    d.challenges->addRecord({"cu5", "c1", "3", "win", true, 3, true, "%@ flew 560 m"});
    d.challenges->setStats({"d-multi", 7, 3, 1, 4});
    d.challenges->setStats({"d-one", 2, 5, 0, 6});
}

void letItSettle(ChallengesOnDashboard& d) {
    for (int i = 0; i < 8; ++i) {
        d.driver().advance(0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    d.settle();
}

template <class T>
T* topAs(ChallengesOnDashboard& d) {
    return dynamic_cast<T*>(d.top());
}

void tapTab(ChallengesOnDashboard& d, OFChallengeListController* list, const std::string& name) {
    auto* header = dynamic_cast<OFTabbedPageHeaderController*>(list->tableHeaderController());
    ASSERT_NE(header, nullptr);
    UIView* tab = d.driver().findByText(name);
    ASSERT_NE(tab, nullptr) << name;
    d.driver().tap(tab);
    d.driver().advance(0.3);
    letItSettle(d);
}

}  // namespace

TEST(ChallengesReview, ListsDetailSendAndResultOverTheGame) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        {
            ChallengesOnDashboard d(profile);
            ASSERT_TRUE(d.game->ok());
            serveChallenges(d);
            VuzoVedev::setApplicationDisplayName("Bird Cave");
            VuzoVedev::setUnviewedChallengesCount(1);

            // The game's challenges launcher: the pending list.
            VuzoVedev::launchDashboardWithChallengesPage();
            d.driver().advance(0.7);
            letItSettle(d);
            auto* list = topAs<OFChallengeListController>(d);
            ASSERT_NE(list, nullptr);
            ASSERT_GE(ChallengesOnDashboard::rows<OFChallengeToUserCell>(list).size(), 2u);
            EXPECT_FALSE(d.game->picture("challenges-pending" + suffix).rgba.empty());

            // "History": the types with Robin's totals, then compared with Kit.
            tapTab(d, list, "History");
            EXPECT_EQ(list->listType(), OFChallengeListController::kTypes);
            EXPECT_FALSE(d.game->picture("challenges-types" + suffix).rgba.empty());
            d.framed()->pickerFinishedWithSelectedUser(peopleUser("2", "Kit"));
            letItSettle(d);
            EXPECT_FALSE(d.game->picture("challenges-types-compared" + suffix).rgba.empty());

            // A type's row, the comparison dropped again: its whole history.
            d.framed()->pickerFinishedWithSelectedUser(nullptr);
            letItSettle(d);
            auto typeRows = ChallengesOnDashboard::rows<OFTableCellHelper>(list);
            ASSERT_FALSE(typeRows.empty());
            d.driver().tap(typeRows[0]);
            d.driver().advance(0.6);
            letItSettle(d);
            auto* history = topAs<OFChallengeListController>(d);
            ASSERT_NE(history, nullptr);
            ASSERT_NE(history, list);
            EXPECT_FALSE(d.game->picture("challenges-history" + suffix).rgba.empty());

            // Back to the pending list; the new challenge's page.
            d.nav()->popViewControllerAnimated(false);
            d.driver().advance(0.3);
            tapTab(d, list, "Pending");
            auto pending = ChallengesOnDashboard::rows<OFChallengeToUserCell>(list);
            ASSERT_FALSE(pending.empty());
            d.driver().tap(pending[0]);
            d.driver().advance(0.6);
            letItSettle(d);
            auto* detail = topAs<OFChallengeDetailController>(d);
            ASSERT_NE(detail, nullptr);
            EXPECT_FALSE(d.game->picture("challenges-detail" + suffix).rgba.empty());
        }
        {
            // The game's send screen, three friends checked.
            ChallengesOnDashboard d(profile);
            befriend(d);
            OFChallengeDefinition* definition = NSCreate<OFChallengeDefinition>();
            definition->setResourceId("d-multi");
            OFChallenge* challenge = NSMakeAutoreleased<OFChallenge>([&](OFChallenge* c) {
                return c->initWithDefinition(definition, "Fly 500 m without touching a stalactite",
                                             NSData::dataWithBytes("seed-1", 6));
            });
            challenge->displayAndSendChallenge();
            d.driver().advance(0.7);
            auto* send = topAs<OFSendChallengeController>(d);
            ASSERT_NE(send, nullptr);
            ASSERT_TRUE(d.spinUntil([&] { return send->sections() != nullptr; }));
            letItSettle(d);
            ASSERT_GE(ChallengesOnDashboard::rows<OFSelectableUserCell>(send).size(), 1u);
            // Each row brought into sight before its tap: under the bar, the
            // phone shows little more than one.
            for (long i : {0L, 1L}) {
                NSIndexPath* path = NSIndexPath::indexPathForRow(i, 0);
                send->tableView()->scrollToRowAtIndexPath(path, UITableViewScrollPositionMiddle, false);
                d.driver().advance(0.1);
                UITableViewCell* cell = send->tableView()->cellForRowAtIndexPath(path);
                ASSERT_NE(cell, nullptr) << i;
                d.driver().tap(cell);
            }
            d.driver().advance(0.3);
            EXPECT_EQ(send->selectedUserIds().size(), 2u);
            EXPECT_FALSE(d.game->picture("challenges-send" + suffix).rgba.empty());
        }
        struct Result {
            const char* name;
            bool multiAttempt;
            int result;
        };
        for (const Result r : {Result{"won", true, kChallengeResultRecipientWon},
                               Result{"lost", true, kChallengeResultRecipientLost},
                               Result{"one-shot", false, kChallengeResultRecipientWon}}) {
            SCOPED_TRACE(r.name);
            ChallengesOnDashboard d(profile);
            befriend(d);
            OFChallengeToUser* record = finished(r.multiAttempt ? "d-multi" : "d-one", r.multiAttempt, r.result);
            record->displayCompletionWithData(NSData::dataWithBytes("best-640", 8), "Beat my 640 m");
            d.driver().advance(0.7);
            if (auto* send = topAs<OFSendChallengeController>(d)) {
                ASSERT_TRUE(d.spinUntil([&] { return send->sections() != nullptr; }));
            }
            letItSettle(d);
            ASSERT_TRUE(topAs<OFSendChallengeController>(d) || topAs<OFCompletedChallengeHeaderController>(d));
            EXPECT_FALSE(d.game->picture(std::string("challenges-result-") + r.name + suffix).rgba.empty());
        }
    }
}
