// The menu screens and the bird selection in the game's scene: button
// entrance, the main menu's taps and badge, the sound and music switches,
// the bird and cave switches, and play with and without the tutorial.
#include <gtest/gtest.h>

#include "Bird.h"
#include "BirdTypeManager.h"
#include "GameEngineAudio.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineSprite.h"
#include "GameFixture.h"
#include "GameHelper.h"
#include "LrGame.h"
#include "LrGameMode.h"
#include "LrMenu.h"
#include "LrOptions.h"

namespace {

class Screens : public GameFixture {
protected:
    LrMenu* menu() { return dynamic_cast<LrMenu*>(scene->lrMenu()); }
    LrOptions* options() { return dynamic_cast<LrOptions*>(scene->lrOptions()); }
    LrGameMode* gameMode() { return dynamic_cast<LrGameMode*>(scene->lrGameMode()); }
};

TEST_F(Screens, ButtonsFlyInFromAlternateSides) {
    SceneController::Instance()->showOptions();
    LrOptions* layer = options();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(shows(layer));
    const auto& buttons = layer->nodeButtons();
    ASSERT_EQ(buttons.size(), 3u);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const float place = buttons[i]->initialPosition().x;
        EXPECT_FLOAT_EQ(buttons[i]->position().x, place + (i % 2 == 0 ? -320.f : 320.f)) << i;
    }
    // The third starts 320 points to the left and takes 0.20 s: 12 frames.
    GameEngineImageButton* third = buttons[2];
    const float place = third->initialPosition().x;
    // An action's first frame is its start: 0.20 s are 12 frames after it.
    step(12);
    EXPECT_LT(third->position().x, place - 1);
    EXPECT_FLOAT_EQ(buttons[0]->position().x, buttons[0]->initialPosition().x);  // 0.14 s
    step(1);
    EXPECT_FLOAT_EQ(third->position().x, place);
    EXPECT_FLOAT_EQ(buttons[1]->position().x, buttons[1]->initialPosition().x);
}

TEST_F(Screens, MainMenuButtonsAndTheSpinningBadge) {
    LrMenu* layer = menu();
    ASSERT_NE(layer, nullptr);
    seconds(0.5f);
    ASSERT_TRUE(shows(layer));
    ASSERT_NE(layer->btnMoreGames(), nullptr);
    // The badge turns 2 degrees a frame.
    const float turned = layer->btnMoreGames()->rotation();
    step(3);
    EXPECT_FLOAT_EQ(layer->btnMoreGames()->rotation(), turned + 6);

    // A button's tap fires it and leaves the touch unclaimed.
    const CGPoint play = layer->getNodeWithName("btnNewGame")->node()->position();
    EXPECT_FALSE(layer->ccTouchBegan(touchAt(play), nullptr));
    EXPECT_TRUE(shows(scene->lrGameMode()));
    EXPECT_FALSE(shows(scene->lrMoreGames()));
    SceneController::Instance()->showMenu();
    seconds(0.5f);

    // Within 5 points outside the badge's box it opens the more-games screen.
    CCSprite* badge = layer->btnMoreGames();
    const CGPoint edge = CGPointMake(badge->position().x + badge->contentSize().width / 2 + 4.5f, badge->position().y);
    EXPECT_TRUE(layer->ccTouchBegan(touchAt(edge), nullptr));
    EXPECT_TRUE(shows(scene->lrMoreGames()));
    SceneController::Instance()->showMenu();
    // Hidden, the menu takes nothing.
    layer->hide();
    EXPECT_FALSE(layer->ccTouchBegan(touchAt(edge), nullptr));
    SceneController::Instance()->showMenu();
}

TEST_F(Screens, SoundAndMusicSwitches) {
    SceneController::Instance()->showOptions();
    seconds(0.5f);
    LrOptions* layer = options();
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->setDisabled(false);
    layer->btnSound()->setSelectedEntry(1);
    layer->btnSoundClicked(layer->btnSound());
    EXPECT_TRUE(audio->disabled());
    EXPECT_TRUE(store()->getBoolValueForKey("soundDisabled"));
    EXPECT_FALSE(audio->backgroundMusicPlaying());
    layer->btnSound()->setSelectedEntry(0);
    layer->btnSoundClicked(layer->btnSound());
    EXPECT_FALSE(audio->disabled());
    EXPECT_TRUE(audio->backgroundMusicPlaying());
    EXPECT_FALSE(store()->getBoolValueForKey("soundDisabled"));

    layer->btnMusic()->setSelectedEntry(1);
    layer->btnMusicClicked(layer->btnMusic());
    EXPECT_TRUE(audio->backgroundMusicInGameEnabled());
    EXPECT_TRUE(store()->getBoolValueForKey("ingameBackgroundMusicEnabled_Test"));
    layer->btnMusic()->setSelectedEntry(0);
    layer->btnMusicClicked(layer->btnMusic());
    EXPECT_FALSE(audio->backgroundMusicInGameEnabled());

    audio->stopBackgroundMusic(false);
    audio->setDisabled(true);
    layer->btnBackClicked(nullptr);
    EXPECT_FALSE(shows(layer));
    EXPECT_TRUE(shows(scene->lrMenu()));
}

TEST_F(Screens, BirdSelectionShowsTheStoredKindAndSetsTheCave) {
    store()->setValueForKey("selectedBird", 4);
    SceneController::Instance()->showGameMode();
    LrGameMode* layer = gameMode();
    ASSERT_NE(layer, nullptr);
    BirdType* smoky = BirdTypeManager::Instance()->getBirdTypeAt(4);
    EXPECT_EQ(layer->btnBird()->selectedEntry(), 4);
    EXPECT_EQ(layer->lblText()->string(), smoky->description());
    EXPECT_EQ(Bird::Instance()->birdType(), smoky);
    CCSprite* preview = smoky->getMenuImage();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(layer->spBird()->texture(), preview->texture());
    EXPECT_FALSE(layer->btnBird()->label()->visible());
    EXPECT_FALSE(layer->btnShop()->visible());

    // The next kind by the list switch, stored.
    layer->btnBird()->setSelectedEntry(5);
    layer->btnBirdClicked(layer->btnBird());
    EXPECT_EQ(store()->getIntValueForKey("selectedBird"), 5);
    EXPECT_EQ(Bird::Instance()->birdType()->name(), "Burpy");

    // The fourth cave entry is cave type 3.
    layer->btnDifficulty()->setSelectedEntry(3);
    layer->btnDifficultyClicked(layer->btnDifficulty());
    EXPECT_EQ(GameHelper::Instance()->caveType(), 3);
    EXPECT_EQ(store()->getIntValueForKey("caveType"), 3);
    layer->btnDifficulty()->setSelectedEntry(1);
    layer->btnDifficultyClicked(layer->btnDifficulty());
    layer->btnBird()->setSelectedEntry(0);
    layer->btnBirdClicked(layer->btnBird());
}

TEST_F(Screens, PlayOpensTheTutorialFirstAndASecondTapDoesNothing) {
    SceneController::Instance()->showGameMode();
    seconds(0.5f);
    LrGameMode* layer = gameMode();
    const CGPoint play = layer->btnPlay()->position();
    tap(play);
    step(2);
    EXPECT_LT(layer->btnPlay()->opacity(), 255);
    tap(play);  // fading: refused
    // Only the first tap's darkening and delayed start run on the bush.
    EXPECT_EQ(layer->spriteBush1()->numberOfRunningActions(), 3u);
    seconds(0.55f);
    EXPECT_FALSE(scene->lrGame()->isShowingTutorial());
    seconds(0.2f);
    EXPECT_TRUE(scene->lrGame()->isShowingTutorial());
    EXPECT_EQ(GameHelper::Instance()->tutorialEndBehavior(), 0);
    EXPECT_FALSE(shows(layer));

    // With the tutorial done, play goes straight to a run.
    scene->hideTutorial();
    store()->setValueForKey("didTutorial", true);
    SceneController::Instance()->showMenu();
    SceneController::Instance()->showGameMode();
    seconds(0.5f);
    tap(play);
    seconds(0.8f);
    EXPECT_FALSE(scene->lrGame()->isShowingTutorial());
    EXPECT_FALSE(scene->lrGame()->menuActive());
    EXPECT_EQ(scene->lrGame()->gameState(), 0);
    SceneController::Instance()->showMenu();
}

TEST_F(Screens, PauseResumesOrLeavesTheRunAndHowToPlayReturnsToTheMenu) {
    LrGame* game = scene->lrGame();
    auto at = [](GameEngineMenuLayer* layer, const char* name) { return layer->getNodeWithName(name)->node()->position(); };
    SceneController::Instance()->showGame();
    tap(400, 160);
    ASSERT_EQ(game->gameState(), 1);
    tap(30, 300);
    ASSERT_TRUE(game->isPause());
    ASSERT_TRUE(scene->pauseVisible());
    seconds(0.5f);
    tap(at(scene->lrPause(), "btnResume"));
    EXPECT_FALSE(game->isPause());
    EXPECT_FALSE(scene->pauseVisible());
    EXPECT_EQ(game->gameState(), 1);

    // Leaving: the play layer's next frame shows the menu.
    tap(30, 300);
    seconds(0.5f);
    tap(at(scene->lrPause(), "btnBack"));
    EXPECT_FALSE(scene->pauseVisible());
    step(1);
    EXPECT_TRUE(game->menuActive());
    EXPECT_TRUE(shows(menu()));

    // How to play: the tutorial's pages lead back to the menu, not into a run.
    seconds(0.5f);
    tap(at(menu(), "btnTutorial"));
    EXPECT_TRUE(game->isShowingTutorial());
    EXPECT_EQ(GameHelper::Instance()->tutorialEndBehavior(), 1);
    EXPECT_FALSE(shows(menu()));
    for (int page = 0; page < 3 && game->isShowingTutorial(); ++page) tap(240, 160);
    EXPECT_FALSE(game->isShowingTutorial());
    EXPECT_TRUE(shows(menu()));
    EXPECT_TRUE(game->menuActive());
}

}  // namespace
