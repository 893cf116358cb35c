// The share picker over the offline store: only unlocked achievements, the
// share-all row, the texts the social post gets (the game's brag delegate
// may write them), and the achievements list's share row that opens it.
#include <optional>
#include <string>

#include "AchievementsFixture.h"
#include "Foundation/NSAutoreleasePool.h"
#include "OFAchievementListController.h"
#include "OFAchievementProgressionList.h"
#include "OFBragDelegate.h"
#include "OFControllerLoaderObjC.h"
#include "OFDelegatesContainer.h"
#include "OFSelectAchievementToShareController.h"
#include "OFSelectAchievementToShareLeadingCell.h"
#include "OFSendSocialNotificationController.h"
#include "OFSendSocialNotificationSubmitTextCell.h"
#include "OFSocialNotification.h"

namespace {
// Writes what the test asks for; "" leaves a slot alone.
class ShareBragger : public NSObject, public OFBragDelegate {
    // Hands out whatever words the running test case has put in its fields, so one object can play
    // a delegate that writes nothing, the message alone or the text alone.
    NS_CLASS(ShareBragger, NSObject)
public:
    // Leaves both slots as they came; these tests share achievements and no scores.
    void bragAboutHighScore(OFHighScore*, OFLeaderboard*, std::optional<std::string>&,
                            std::optional<std::string>&) override {}
    void bragAboutAllAchievements(unsigned, unsigned, std::optional<std::string>& t,
                                  std::optional<std::string>& m) override {
        // Both achievement callbacks go through fill(), so a share of all and a share of one get
        // the same words and a case needs a single text for both.
        fill(t, m);
    }
    void bragAboutAchievement(OFAchievement*, std::optional<std::string>& t, std::optional<std::string>& m) override {
        fill(t, m);
    }
    void fill(std::optional<std::string>& t, std::optional<std::string>& m) {
        // An empty string must not be assigned: the slot would then hold a value, and the picker
        // could no longer tell "nothing written" from "written as empty". With text "" and message
        // "beat that", t stays as passed in and m gets "beat that".
        if (!text.empty()) t = text;
        if (!message.empty()) m = message;
    }
    // Read at the moment of each callback, so a test can change them between posts without
    // registering the delegate again.
    std::string text, message;
};
}  // namespace

NS_IMPLEMENT_CLASS(ShareBragger, NSObject)

class SharePicker : public AchievementsFixture {
protected:
    // Loads the picker by name, shows it and settles before handing it back, so the callers look
    // at it after both steps. The answer is null when the loader gives nothing or a controller of
    // another class; callers assert on it before use.
    OFSelectAchievementToShareController* open() {
        auto* picker = dynamic_cast<OFSelectAchievementToShareController*>(
            OFControllerLoaderObjC::loader()->load("SelectAchievementToShare"));
        if (!picker) return nullptr;
        show(picker);
        settle();
        return picker;
    }
};

TEST_F(SharePicker, ListsTheUnlockedAchievementsUnderTheShareAllRow) {
    NSAutoreleasePool pool;
    OFSelectAchievementToShareController* picker = open();
    ASSERT_TRUE(picker);
    // Taken from the store and not written as a number, so the expected label follows the stored
    // definitions.
    const unsigned total = OFAchievement::achievements()->count();
    EXPECT_EQ(picker->totalAchievementCount(), total);
    EXPECT_EQ(picker->unlockedAchievementCount(), 1u);
    // Row 0 is the share-all row. The cast gives null for a missing cell as well as for one of
    // another class, so the assertion below covers both before the label is read.
    auto* leading = dynamic_cast<OFSelectAchievementToShareLeadingCell*>(
        picker->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(leading);
    EXPECT_EQ(leading->label()->text(), "1 out of " + std::to_string(total) + " achievements unlocked");
    // The unlocked achievements begin at row 1, below the share-all row.
    auto* row = dynamic_cast<OFAchievementProgressionList*>(
        picker->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel()->text(), "First Flight");
    // Rows take taps here: the arrow shows in place of the gamer score.
    EXPECT_FALSE(row->disclosureIcon()->isHidden());
    EXPECT_TRUE(row->gamerScoreContainer()->isHidden());
}

TEST_F(SharePicker, WithNothingUnlockedTheListIsEmptyWithItsMessage) {
    NSAutoreleasePool pool;
    // The store is changed before open(), so the picker is loaded with nothing unlocked.
    OFAchievementService::setupOfflineSupport(true);
    // A fatal assertion inside a helper ends just the helper; this wrapper ends the test as well,
    // so it can't go on with a half-filled store.
    ASSERT_NO_FATAL_FAILURE(storeDefinitions(false));
    OFSelectAchievementToShareController* picker = open();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->unlockedAchievementCount(), 0u);
    // Zero and not one: with nothing unlocked the share-all row is left out too.
    EXPECT_EQ(picker->getNumCellsInTable(), 0u);
    EXPECT_EQ(picker->getNoDataFoundMessage(), "You should not have arrived here with no achievements unlocked.");
    EXPECT_TRUE(picker->emptyTableController());
}

// The texts: the delegate's where it wrote them, else the defaults; a
// delegate that fills only the message still gets the default text.
TEST_F(SharePicker, TheSharedTextsAreTheDelegatesOrTheDefaults) {
    NSAutoreleasePool pool;
    // The Ref holds the bragger to the end of the test, while the delegates container is given a
    // plain pointer.
    Ref<ShareBragger> bragger = Ref<ShareBragger>::adopt(NSMake<ShareBragger>([](ShareBragger* b) { return b->init(); }));
    OFDelegatesContainer* delegates = OFDelegatesContainer::containerWithVuzoVedevDelegate(nullptr);
    delegates->setBragDelegate(bragger.get());
    VuzoVedev::setDelegates(delegates);
    const std::string game = VuzoVedev::applicationDisplayName();
    const std::string total = std::to_string(OFAchievement::achievements()->count());
    // text and message are what the delegate writes; all and one are the texts expected in the two
    // posts, and shownMessage is the message expected in the share-all post.
    struct Case {
        const char* what;
        std::string text, message;
        std::string all, one;
        std::string shownMessage;
    };
    const Case cases[] = {
        {"no words of the game's", "", "", "I unlocked 1 out of " + total + " achievements in " + game + ".",
         "I unlocked the achievement First Flight in " + game + ".", ""},
        {"only the message", "", "beat that", "I unlocked 1 out of " + total + " achievements in " + game + ".",
         "I unlocked the achievement First Flight in " + game + ".", "beat that"},
        {"the game's text", "Bird!", "", "Bird!", "Bird!", ""},
    };
    // One picker serves all the cases. The expected texts change from case to case, so the words
    // must be asked for when a post is made, not when the picker opens.
    OFSelectAchievementToShareController* picker = open();
    ASSERT_TRUE(picker);
    // The id of "First Flight"; the same "101" comes back below as the image identifier of the
    // single post.
    OFAchievement* first = OFAchievementService::getAchievementLocalWithUnlockInfo("101");
    ASSERT_TRUE(first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bragger->text = c.text;
        bragger->message = c.message;
        auto* all = dynamic_cast<OFSendSocialNotificationController*>(picker->postForAll());
        auto* one = dynamic_cast<OFSendSocialNotificationController*>(picker->postFor(first));
        ASSERT_TRUE(all && one);
        EXPECT_EQ(all->submitTextCell()->prePopulatedText()->text(), c.all);
        EXPECT_EQ(one->submitTextCell()->prePopulatedText()->text(), c.one);
        EXPECT_EQ(all->submitTextCell()->message()->text(), c.shownMessage);
        // Sharing everything has no one achievement to picture, so it carries the game's icon; a
        // single share names its achievement by id, and the image type says where that id belongs.
        EXPECT_EQ(all->notification()->imageIdentifier(), "game_icon");
        EXPECT_EQ(one->notification()->imageIdentifier(), "101");
        EXPECT_EQ(one->notification()->imageType(), "achievement_definitions");
    }
}

TEST_F(SharePicker, TheListsShareRowOpensThePicker) {
    NSAutoreleasePool pool;
    auto* list = dynamic_cast<OFAchievementListController*>(OFControllerLoaderObjC::loader()->load("AchievementList"));
    ASSERT_TRUE(list);
    show(list);
    // Called by hand here, and followed by settle(), so that the leading cell exists before its
    // row is tapped.
    list->postPushAchievementListController();
    settle();
    ASSERT_TRUE(list->achievementProgressionListLeading());
    // The tap is delivered straight to the handler, with no touch events. Row 0 is the share row.
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), NSIndexPath::indexPathForRow(0, 0));
    settle();
    // The cast fails if the list is still on top, so this proves a push took place and that it was
    // the picker.
    EXPECT_TRUE(dynamic_cast<OFSelectAchievementToShareController*>(nav_->topViewController()));
}
