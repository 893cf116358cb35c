/*
 * Turns the two option switches into audio settings. init sets the switches from the storage, and
 * each click handler reads the new entry back and passes it to GameEngineAudio; the storage is not
 * written here directly.
 */
#include "LrOptions.h"

#include "GameEngineAudio.h"
#include "GameEngineImageButton.h"
#include "GameEngineStorage.h"
#include "SceneController.h"

NS_IMPLEMENT_CLASS(LrOptions, LrBase,
    cls.method("btnSoundClicked:", &LrOptions::btnSoundClicked);
    cls.method("btnMusicClicked:", &LrOptions::btnMusicClicked);
    cls.method("btnBackClicked:", &LrOptions::btnBackClicked);
    cls.field("btnSound", &LrOptions::btnSound_);
    cls.field("btnMusic", &LrOptions::btnMusic_);
)

bool LrOptions::init() {
    if (!initFromDict("menu", "LrOptions")) return false;
    GameEngineStorage* storage = GameEngineStorage::Instance();
    // Entry 1 has opposite senses in the two switches: here it means the sound is off, below it
    // means music also plays during a run. The click handlers rely on the same mapping.
    NSSend(btnSound_, &GameEngineImageButton::setSelectedEntry, storage->getBoolValueForKey("soundDisabled") ? 1 : 0);
    NSSend(btnMusic_, &GameEngineImageButton::setSelectedEntry,
           storage->getBoolValueForKey("ingameBackgroundMusicEnabled_Test") ? 1 : 0);
    // Behind the buttons, as on the main menu.
    spriteBush1_ = addBush(this, 1, -1);
    spriteBush2_ = addBush(this, 2, -1);
    fitBushesToDevice(spriteBush1_, spriteBush2_);
    return true;
}

void LrOptions::btnSoundClicked(NSObject*) {
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->setDisabled(NSSend(btnSound_, &GameEngineImageButton::selectedEntry) != 0);
    // Switching the sound on starts the soundtrack again; switching it off starts nothing.
    if (!audio->disabled()) audio->playBackgroundMusic("soundtrack.mp3", true);
}

void LrOptions::btnMusicClicked(NSObject*) {
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->setBackgroundMusicInGameEnabled(NSSend(btnMusic_, &GameEngineImageButton::selectedEntry) != 0);
    audio->playBackgroundMusic("soundtrack.mp3", true);
}

void LrOptions::btnBackClicked(NSObject*) {
    hide();
    SceneController::Instance()->showMenu();
}
