// Achievement progress kept for later and sent on the game's word, the
// game's achievement delegate, and forcing Game Center in step with the
// local progress; against the loopback server and GameKit's stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BlobStoreTestServer.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "GameKit/GKGameCenterStandIn.h"
#include "OFAchievement.h"
#include "OFAchievementService.h"
#include "PngBytes.h"
#include "ScoreServerFixture.h"
#include "UIKit/UIImage.h"
#include "VuzoVedevGameCenter.h"

namespace {
// The path on which progress reaches the server. The tests count requests to it to tell progress
// that was only recorded from progress that was sent.
constexpr const char* kDeferredUnlocks = "/users/@me/unlocked_achievements.xml";

// Builds the table that links the game's own achievement ids to Game Center's. setObject takes the
// value first and the key second, so "974032" leads to "gc.first" and "974052" to "gc.deep". The
// expected reports below use the Game Center names.
NSDictionary* deferredMapping() {
    NSMutableDictionary* achievements = NSMutableDictionary::dictionary();
    achievements->setObject(NSString::stringWithString("gc.first"), "974032");
    achievements->setObject(NSString::stringWithString("gc.deep"), "974052");
    NSMutableDictionary* root = NSMutableDictionary::dictionary();
    root->setObject(NSMutableDictionary::dictionary(), "Leaderboards");
    root->setObject(achievements, "Achievements");
    return root;
}

// The title is made from the id, so a test can recognise a definition that was read back: "974032"
// gives "title 974032". The version range is as wide as the format allows, which keeps the
// definition from depending on the running version.
OFAchievement* deferredDefinition(const std::string& id, unsigned gamerscore) {
    OFAchievement* a = NSCreate<OFAchievement>();
    a->setResourceId(id);
    a->title = "title " + id;
    a->gamerscore = gamerscore;
    a->startVersion = "0000.00.00";
    a->endVersion = "9999.99.99";
    return a;
}

// Records answers about a single achievement by id and answers about a whole batch as counters. An
// icon is noted as the id and the picture's width, or the id and "failed", so that both outcomes
// end up in one ordered list.
struct DeferredRecorder : OFAchievementDelegate {
    void didUpdateProgressionCompleteOFAchievement(OFAchievement* a) override { updated.push_back(a->resourceId()); }
    void didFailUpdateProgressionCompleteOFAchievement(OFAchievement* a) override {
        failedUpdates.push_back(a->resourceId());
    }
    void didSubmitDeferredAchievements() override { ++submitted; }
    void didFailSubmittingDeferredAchievements() override { ++failedSubmits; }
    void didForceSyncGameCenterAchievements() override { ++synced; }
    void didFailForceSyncGameCenterAchievements() override { ++failedSyncs; }
    void didGetIcon(UIImage* i, OFAchievement* a) override {
        icons.push_back(a->resourceId() + " " + std::to_string(static_cast<int>(i->size().width)));
    }
    void didFailGetIconOFAchievement(OFAchievement* a) override { icons.push_back(a->resourceId() + " failed"); }
    std::vector<std::string> updated, failedUpdates, icons;
    int submitted = 0, failedSubmits = 0, synced = 0, failedSyncs = 0;
};

// Lists the accepted Game Center reports in the order they were made, as text such as
// "gc.deep=40". The percentage is cut to a whole number, so the tests use whole percentages.
std::vector<std::string> reportedIds() {
    std::vector<std::string> out;
    for (const auto& r : GKGameCenterStandIn::reportedAchievements())
        out.push_back(r.identifier + "=" + std::to_string(static_cast<int>(r.percent)));
    return out;
}

class DeferredAchievements : public ScoreServerFixture {
protected:
    void SetUp() override {
        GKGameCenterStandIn::reset();
        GKGameCenterStandIn::setAvailable(true);
        GKGameCenterStandIn::setAuthenticated(true);
        VuzoVedevGameCenter::setMappings(deferredMapping());
        ScoreServerFixture::SetUp();
        // The one-time catch-up of Game Center is a test of its own.
        VuzoVedev::setSynchWithGameCenterAchievements(true);
        VuzoVedev::initializeGameCenter();
        ASSERT_TRUE(VuzoVedevGameCenter::isLoggedIntoGameCenter());
        // Fills the local store with the two definitions that the mapping also names, so either
        // achievement can be recorded here and reported to Game Center.
        NSMutableArray* defs = NSMutableArray::array();
        defs->addObject(deferredDefinition("974032", 10));
        defs->addObject(deferredDefinition("974052", 20));
        ASSERT_TRUE(OFAchievementService::synchAchievementsList(defs, {}));
        OFAchievement::setDelegate(&recorder_);
        // Gives anything started during setup time to go out. The tests compare absolute request
        // counts, so the count has to be 0 here.
        idle(0.1);
        ASSERT_EQ(requests(kDeferredUnlocks), 0u) << "nothing pending at the start";
        // The step test counts banners from zero, so texts shown during setup are dropped.
        OFNotification::sharedInstance()->clearShownTexts();
    }
    void TearDown() override {
        // The delegate is a member of this fixture, so it is unregistered before anything else is
        // taken down.
        OFAchievement::setDelegate(nullptr);
        ScoreServerFixture::TearDown();
        VuzoVedev::releaseGameCenter();
        VuzoVedevGameCenter::setMappings(nullptr);
        GKGameCenterStandIn::reset();
    }
    DeferredRecorder recorder_;
};

// A player who declined has no stored progress, so queued updates are kept in memory until the
// game submits them. They then go to Game Center and not to the server, and a second submission
// has nothing left to report.
TEST_F(DeferredAchievements, WithoutApprovalTheyWaitInMemoryAndReachGameCenterAloneOnce) {
    // Comes before the queueing because the player's decision determines whether an update is
    // recorded or just held in memory.
    VuzoVedev::setUserDeniedRivor();
    // The value is above the range on purpose: 150 is reported as 100. The banner is requested
    // too, yet none may be shown for this player.
    OFAchievementService::queueUpdateAchievement("974032", 150, true);
    OFAchievementService::queueUpdateAchievement("974052", 40, false);
    idle(0.1);
    EXPECT_TRUE(GKGameCenterStandIn::reportedAchievements().empty()) << "nothing leaves before the game says so";
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974032", "7"), 0) << "not recorded for anyone";
    EXPECT_TRUE(OFNotification::sharedInstance()->shownTexts().empty());

    // Null because no server request is started. The outcome is reported through the delegate
    // instead.
    EXPECT_EQ(OFAchievement::submitDeferredAchievements(), nullptr);
    // Waiting for either outcome lets a failure end the wait at once, and the next line then shows
    // it.
    ASSERT_TRUE(waitFor([&] { return recorder_.submitted + recorder_.failedSubmits > 0; }));
    EXPECT_EQ(recorder_.submitted, 1);
    EXPECT_EQ(reportedIds(), (std::vector<std::string>{"gc.first=100", "gc.deep=40"}));
    EXPECT_EQ(requests(kDeferredUnlocks), 0u);

    // The list was spent: a second submission reports nothing again.
    OFAchievement::submitDeferredAchievements();
    idle(0.2);
    EXPECT_EQ(GKGameCenterStandIn::reportedAchievements().size(), 2u);
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974032", "7"), 0);
}

// The decision that counts is the one in force at submission. The update is queued while the
// player has declined, but by the time it is submitted the player has approved, so it is recorded
// for player "7" and sent to the server as well as to Game Center.
TEST_F(DeferredAchievements, APlayerWhoApprovedMeanwhileHasThemRecordedAndSentToTheServer) {
    VuzoVedev::setUserDeniedRivor();
    OFAchievementService::queueUpdateAchievement("974032", 100, false);
    VuzoVedev::setUserApprovedRivor();
    // Unlike the submission of a player who declined, this one starts a server request and returns
    // it.
    EXPECT_NE(OFAchievement::submitDeferredAchievements(), nullptr);
    ASSERT_TRUE(waitFor([&] { return recorder_.submitted + recorder_.failedSubmits > 0; }));
    EXPECT_EQ(recorder_.submitted, 1);
    EXPECT_EQ(requests(kDeferredUnlocks), 1u);
    // One entry must match player, achievement and percentage together. Separate checks could each
    // be met by a different entry.
    bool stored = false;
    for (const auto& a : server_->achievements())
        stored |= a.userId == "7" && a.achievementId == "974032" && a.percentComplete == 100;
    EXPECT_TRUE(stored);
    EXPECT_TRUE(OFAchievementService::collectPendingAchievements("7").empty()) << "settled by the answer";
    EXPECT_EQ(reportedIds(), (std::vector<std::string>{"gc.first=100"})) << "and Game Center beside it";
}

// Each step starts from the value the previous one left. 60 rises from 0 and shows a banner; 30
// and a second 60 do not rise, so neither the value nor the banner count changes although a banner
// is requested; -5 is ignored; 80 is stored silently because its banner flag is off. The last
// column is a running total, which is why it stays at 1.
TEST_F(DeferredAchievements, AnApprovedPlayersQueuedProgressIsRecordedOnlyWhenItRises) {
    struct Step {
        double percent;
        bool banner;
        double stored;
        std::size_t banners;
    } steps[] = {{60, true, 60, 1}, {30, true, 60, 1}, {60, true, 60, 1}, {-5, false, 60, 1}, {80, false, 80, 1}};
    for (const Step& s : steps) {
        OFAchievementService::queueUpdateAchievement("974052", s.percent, s.banner);
        EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974052", "7"), s.stored) << s.percent;
        EXPECT_EQ(OFNotification::sharedInstance()->shownTexts().size(), s.banners) << s.percent;
    }
    idle(0.1);
    EXPECT_EQ(requests(kDeferredUnlocks), 0u) << "queued progress is not sent by itself";
    EXPECT_TRUE(GKGameCenterStandIn::reportedAchievements().empty());

    OFAchievement::submitDeferredAchievements();
    // The request reaches the server before its answer is back, so the arrival and the delegate's
    // message are waited for separately.
    ASSERT_TRUE(waitFor([&] { return requests(kDeferredUnlocks) == 1; }));
    ASSERT_TRUE(waitFor([&] { return recorder_.submitted == 1; }));
    EXPECT_TRUE(OFAchievementService::collectPendingAchievements("7").empty());
    // One report with the latest value: the earlier 60 was replaced in the store by 80 and is not
    // reported on its own.
    EXPECT_EQ(reportedIds(), (std::vector<std::string>{"gc.deep=80"}));
}

// Covers two sends. The first includes the one-time catch-up and so reports settled progress too,
// the second carries pending progress alone and meets a failing Game Center.
TEST_F(DeferredAchievements, PendingProgressGoesToBothSidesAndGameCenterCatchesUpOnce) {
    // One unlock already settled with the server, one progress pending.
    ASSERT_TRUE(OFAchievementService::localUpdateAchievement("974032", "7", 100));
    ASSERT_TRUE(OFAchievementService::localUpdateAchievement("974052", "7", 25));
    // Storing progress locally leaves it pending. Merging the server's copy settles this
    // achievement, so one settled and one pending row exist when the send starts.
    OFAchievementService::synchUnlockedAchievement("974032", "7", "10", NSDate::date(), 100);  // already on the server

    // The first time, Game Center hears every local achievement, pending or not.
    VuzoVedev::setSynchWithGameCenterAchievements(false);
    Ref<OutcomeCatcher> first = NSCreate<OutcomeCatcher>();
    ASSERT_NE(OFAchievementService::sendPendingAchievements("7", false, first->onSuccess(), first->onFailure()),
              nullptr);
    ASSERT_TRUE(waitFor([&] { return first->ended() > 0; }));
    EXPECT_EQ(first->successes, 1);
    // "gc.first" is here although it was no longer pending, which is the catch-up at work.
    // "gc.deep" would have been reported either way.
    EXPECT_EQ(reportedIds(), (std::vector<std::string>{"gc.first=100", "gc.deep=25"}));
    EXPECT_TRUE(VuzoVedev::isSynchedWithGameCenterAchievements());
    EXPECT_TRUE(OFAchievementService::collectPendingAchievements("7").empty()) << "the reply settled both";

    // Afterwards only pending rows travel, on both roads; a failing Game Center fails the batch.
    ASSERT_TRUE(OFAchievementService::localUpdateAchievement("974052", "7", 60));
    GKGameCenterStandIn::setReportError("offline");
    Ref<OutcomeCatcher> second = NSCreate<OutcomeCatcher>();
    ASSERT_NE(OFAchievementService::sendPendingAchievements("7", false, second->onSuccess(), second->onFailure()),
              nullptr);
    ASSERT_TRUE(waitFor([&] { return second->ended() > 0; }));
    // The two destinations are judged together but settled apart. The refused Game Center report
    // makes the batch a failure, while the server's answer still clears the pending row, so that
    // row is not sent to the server again.
    EXPECT_EQ(second->failures, 1);
    EXPECT_EQ(GKGameCenterStandIn::reportedAchievements().size(), 2u) << "refused reports are not kept";
    // A running count: one request from the first send and one from the second.
    EXPECT_EQ(requests(kDeferredUnlocks), 2u);
    EXPECT_TRUE(OFAchievementService::collectPendingAchievements("7").empty()) << "the server took it all the same";

    EXPECT_EQ(OFAchievementService::sendPendingAchievements("7", false, nullptr, nullptr), nullptr)
        << "nothing left to send";
}

// The catch-up goes through all local achievements, but one without local progress must not be
// sent to the server as if it had some. The third achievement exists only to show this: it is
// known locally, untouched here and already at 40 on the server.
TEST_F(DeferredAchievements, GameCenterCatchingUpLeavesUntouchedAchievementsOffTheServer) {
    // A third achievement the player never touched here, but took to 40% on another device.
    NSMutableArray* defs = NSMutableArray::array();
    defs->addObject(deferredDefinition("974099", 30));
    ASSERT_TRUE(OFAchievementService::synchAchievementsList(defs, {}));
    server_->setAchievement({"7", "974099", 40});
    // Both of these are pending with real progress, so they are the two ids the request is
    // expected to contain.
    ASSERT_TRUE(OFAchievementService::localUpdateAchievement("974032", "7", 100));
    ASSERT_TRUE(OFAchievementService::localUpdateAchievement("974052", "7", 25));

    VuzoVedev::setSynchWithGameCenterAchievements(false);
    Ref<OutcomeCatcher> done = NSCreate<OutcomeCatcher>();
    ASSERT_NE(OFAchievementService::sendPendingAchievements("7", true, done->onSuccess(), done->onFailure()), nullptr);
    ASSERT_TRUE(waitFor([&] { return done->ended() > 0; }));
    EXPECT_EQ(done->successes, 1);
    ASSERT_EQ(requests(kDeferredUnlocks), 1u);
    std::vector<std::string> sentIds;
    // The batch is one request in which the same parameter name is repeated for each achievement,
    // so collecting the values under that name gives the list of ids that were sent.
    const auto post = server_->requestsTo(kDeferredUnlocks)[0];
    for (const auto& [name, value] : post.parameters)
        if (name == "achievement_list[][achievement_definition_id]") sentIds.push_back(value);
    // The batch's order is the store's, which promises none.
    std::sort(sentIds.begin(), sentIds.end());
    EXPECT_EQ(sentIds, (std::vector<std::string>{"974032", "974052"}));
    for (const auto& a : server_->achievements())
        if (a.achievementId == "974099") {
            EXPECT_DOUBLE_EQ(a.percentComplete, 40) << "the other device's progress stays";
        }
    // Had the untouched achievement been part of the batch, the server's answer could have marked
    // it as unlocked in the local store.
    Ref<OFAchievement> untouched = OFAchievementService::getAchievementLocalWithUnlockInfo("974099");
    ASSERT_TRUE(untouched);
    EXPECT_FALSE(untouched->unlockDate) << "nothing came back to show it as unlocked";
    EXPECT_TRUE(VuzoVedev::isSynchedWithGameCenterAchievements());
}

// Goes through four cases in turn: no progress at all, one achievement with progress, a Game
// Center that refuses the report, and no sign-in. The delegate's counters keep rising across them.
TEST_F(DeferredAchievements, ForcingGameCenterInStepReportsEveryAchievementWithProgress) {
    VuzoVedev::setSynchWithGameCenterAchievements(false);
    OFAchievement::forceSyncGameCenterAchievements();
    ASSERT_TRUE(waitFor([&] { return recorder_.synced > 0; })) << "nothing to report is success at once";
    EXPECT_TRUE(GKGameCenterStandIn::reportedAchievements().empty());
    EXPECT_TRUE(VuzoVedev::isSynchedWithGameCenterAchievements());

    // The first run set this flag, so it is cleared again to make sure that the check after the
    // second run tests that run.
    VuzoVedev::setSynchWithGameCenterAchievements(false);
    ASSERT_TRUE(OFAchievementService::localUpdateAchievement("974052", "7", 35));
    OFAchievement::forceSyncGameCenterAchievements();
    // Two is the total of both successful runs. Waiting for "more than 0" would pass at once on
    // the first one.
    ASSERT_TRUE(waitFor([&] { return recorder_.synced == 2; }));
    EXPECT_EQ(reportedIds(), (std::vector<std::string>{"gc.deep=35"})) << "only achievements with progress";
    EXPECT_TRUE(VuzoVedev::isSynchedWithGameCenterAchievements());

    GKGameCenterStandIn::setReportError("offline");
    OFAchievement::forceSyncGameCenterAchievements();
    ASSERT_TRUE(waitFor([&] { return recorder_.failedSyncs == 1; }));

    // The report error is removed first, so that the next failure can come from nothing but the
    // missing sign-in.
    GKGameCenterStandIn::setReportError("");
    GKGameCenterStandIn::setAuthenticated(false);
    VuzoVedev::releaseGameCenter();
    ASSERT_FALSE(VuzoVedevGameCenter::isLoggedIntoGameCenter());
    // Earlier cases have already left a report, so the count is compared with its value just
    // before the call and not with zero.
    const std::size_t before = GKGameCenterStandIn::reportedAchievements().size();
    OFAchievement::forceSyncGameCenterAchievements();
    // Checked without waiting, because this failure must be delivered inside the call itself.
    EXPECT_EQ(recorder_.failedSyncs, 2) << "not signed in to Game Center: failure at once";
    EXPECT_EQ(GKGameCenterStandIn::reportedAchievements().size(), before);
}

// Follows one achievement through lookup, unlock and repeated unlock, and a second one through a
// deferred unlock. The delegate is told of the failed repeat as well as the success.
TEST_F(DeferredAchievements, TheGamesDelegateHearsOfEachUpdateOfItsAchievement) {
    Ref<OFAchievement> first = OFAchievement::achievement("974032");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "title 974032") << "from the offline store";
    // An unknown id gives an object carrying just that id, not null, so getting an object back
    // does not prove that the achievement exists.
    EXPECT_EQ(OFAchievement::achievement("555")->resourceId(), "555") << "a bare one for an unknown id";
    bool listed = false;
    for (unsigned i = 0; i < OFAchievement::achievements()->count(); ++i)
        if (auto* a = dynamic_cast<OFAchievement*>(OFAchievement::achievements()->objectAtIndex(i)))
            listed |= a->resourceId() == "974052";
    EXPECT_TRUE(listed);

    // The first unlock starts a request and returns it. The second finds the achievement already
    // at 100, returns null and reports its failure before returning, so the check on failedUpdates
    // needs no wait.
    EXPECT_NE(first->unlock(), nullptr);
    ASSERT_TRUE(waitFor([&] { return recorder_.updated.size() == 1; }));
    EXPECT_EQ(recorder_.updated[0], "974032");
    EXPECT_EQ(requests(kDeferredUnlocks), 1u);
    EXPECT_EQ(first->unlock(), nullptr) << "already unlocked";
    EXPECT_EQ(recorder_.failedUpdates, (std::vector<std::string>{"974032"}));
    // Looks the achievement up again instead of asking the object in hand, which shows that the
    // progress was stored.
    EXPECT_DOUBLE_EQ(OFAchievement::achievement("974032")->percentComplete, 100);

    // Deferred on the object: recorded, not sent.
    Ref<OFAchievement> deep = OFAchievement::achievement("974052");
    deep->unlockAndDefer();
    idle(0.1);
    // Still the one request from the first unlock: the deferred progress is at 100 in the store
    // but has not been sent.
    EXPECT_EQ(requests(kDeferredUnlocks), 1u);
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974052", "7"), 100);
}

// Fetches two icons for the same achievement, one a real picture and one not, and expects each
// outcome to reach the delegate together with the achievement's id.
TEST_F(DeferredAchievements, AnAchievementsIconReachesTheDelegateWithIt) {
    BlobStoreTestServer images;
    // The picture is wider than it is high, so the recorded "6" can be only its width. The second
    // object can be downloaded just as well but is not an image, so its failure comes from reading
    // the picture and not from a missing file.
    images.putObject("icon.png", pngBytes(6, 2, 0x90));
    images.putObject("junk.png", "no picture");

    Ref<OFAchievement> first = OFAchievement::achievement("974032");
    first->iconUrl = images.objectUrl("icon.png");
    first->getIcon();
    ASSERT_TRUE(waitFor([&] { return recorder_.icons.size() == 1; }));
    // The same object is used again, so its address is changed only after the first answer is in.
    // That also fixes the order of the two entries compared at the end.
    first->iconUrl = images.objectUrl("junk.png");
    first->getIcon();
    ASSERT_TRUE(waitFor([&] { return recorder_.icons.size() == 2; }));
    EXPECT_EQ(recorder_.icons, (std::vector<std::string>{"974032 6", "974032 failed"}));
}

}  // namespace
