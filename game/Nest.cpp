/*
 * Keeps one physics-free Bird per kind and ticks them all. show moves their sprites off and onto
 * the shared sprite sheet, while the birds themselves stay in the array.
 */
#include "Nest.h"

#include "Bird.h"
#include "BirdTypeManager.h"
#include "CCSprite.h"
#include "GameEngineBase.h"
#include "GameEngineSpriteSheet.h"

NS_IMPLEMENT_CLASS(Nest, NSObject)

bool Nest::init() {
    if (!NSObject::init()) return false;
    birds_ = CCArray::array();
    // The birds count as shown from the start, so show(true) right after init does nothing.
    isShowing_ = true;
    createBirds();
    return true;
}

void Nest::createBirds() {
    BirdTypeManager* kinds = BirdTypeManager::Instance();
    for (int i = 0; i < kinds->count(); ++i) {
        BirdType* kind = kinds->getBirdTypeAt(i);
        Ref<Bird> bird = Ref<Bird>::adopt(NSMake<Bird>([&](Bird* b) { return b->initNoPhysicsWithBirdType(kind); }));
        // A bird that could not be made is left out, so an index in birds_ need not match the
        // kind's index. The array retains the bird before the local reference lets go.
        if (bird) birds_->addObject(bird.get());
    }
}

void Nest::show(bool on) {
    if (isShowing_ && !on) {
        for (NSObject* o : *birds_) {
            auto* bird = static_cast<Bird*>(o);
            // The sheet drops its reference here, so the bird must hold its own for the sprite to
            // return later.
            if (bird->sprite()) bird->sprite()->removeFromParentAndCleanup(true);
            if (bird->spBeak()) bird->spBeak()->removeFromParentAndCleanup(true);
        }
    } else if (!isShowing_ && on) {
        if (GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet()) {
            for (NSObject* o : *birds_) {
                auto* bird = static_cast<Bird*>(o);
                if (bird->sprite()) sheet->addSprite(bird->sprite(), 0);
                if (bird->spBeak()) sheet->addSprite(bird->spBeak(), 0);
            }
        }
    }
    isShowing_ = on;
}

void Nest::tick(float dt) {
    // The birds move on even while their sprites are off the sheet.
    for (NSObject* o : *birds_) static_cast<Bird*>(o)->tick(dt);
}
