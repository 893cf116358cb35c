/*
 * Builds the in-run display on a layer and keeps it in step with the camera and the seed count.
 * initWithLayer creates the sprites and labels once and ends in reset. Each tick then refreshes
 * the distance and the slots, which redraw only when their value differs from the one last shown;
 * reset sets those remembered values to -1 to force a redraw. The start hint runs apart from this:
 * showStartInfo fades it in or out, and tick hides it once it is transparent.
 */
#include "Stats.h"

#include <filesystem>

#include "CCAction.h"
#include "CCActionInterval.h"
#include "CCLabelAtlas.h"
#include "CCLabelBMFont.h"
#include "CCLayer.h"
#include "CCSprite.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringFormat.h"
#include "Support/CCFileUtils.h"
#include "GameEngineBase.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"

NS_IMPLEMENT_CLASS(Stats, NSObject)

namespace {

// Resting scale of a seed slot; the ready pulse in updateStars swings from here up to 0.8 and
// back.
constexpr float kSlotScale = 0.6f;

// Passes a layout point through the device's aspect ratio correction; positions set here without
// it would ignore that correction.
CGPoint layout(float x, float y) {
    return GameEngineDevice::Instance()->fixAspectRatioPositionForPoint(CGPointMake(x, y));
}

// Fewer than 3 seeds: no ability available. The test is on the unsigned
// count plus 2, as the play layer makes it.
bool tooFewSeeds(int n) { return static_cast<unsigned>(n) + 2 < 5; }

// Cells are 10 by 19 and the first one is character 33, so '0' (48) sits 15 cells further on.
CCLabelAtlas* digitsLabel(const char* text) { return CCLabelAtlas::labelWithString(text, "charmap.png", 10, 19, 33); }

}  // namespace

// Missing art is tolerated: a null sheet or label just leaves that part out, which is why later
// methods test each pointer.
bool Stats::initWithLayer(CCLayer* layer) {
    if (!NSObject::init()) return false;
    layer_ = layer;
    camera_ = GameEngineCamera::Instance();
    gh_ = GameHelper::Instance();
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();

    if (sheet) spPause_ = sheet->spriteWithFrame("pause.png", layout(13, 308), 1000);
    lbScore_ = digitsLabel("0");
    if (lbScore_) {
        lbScore_->setPosition(layout(460, 306));
        // Anchored at its right edge, so a longer number grows to the left, away from the screen
        // border.
        lbScore_->setAnchorPoint(CGPointMake(1, 0.5f));
        if (layer_) layer_->addChild(lbScore_.get(), 1000);
    }
    if (sheet) spX_ = sheet->spriteWithFrame("x.png", layout(116, 306), 1000);
    lbSeeds_ = digitsLabel("2");
    if (lbSeeds_) {
        lbSeeds_->setPosition(layout(120, 306));
        lbSeeds_->setAnchorPoint(CGPointMake(0, 0.5f));
        if (layer_) layer_->addChild(lbSeeds_.get(), 1000);
    }
    // Must exist before show(false), because showStars walks the array without a null test.
    stars_ = CCArray::arrayWithCapacity(3);
    show(false);

    // A bundle without the font (the label would refuse to start) leaves the hint out.
    std::error_code ec;
    if (std::filesystem::exists(CCFileUtils::fullPathFromRelativePath("markerfelt14.fnt"), ec))
        lbStart_ = CCLabelBMFont::labelWithString("", "markerfelt14.fnt");
    else
        NSLog("Stats: no font markerfelt14.fnt: the start hint is left out");
    if (lbStart_) {
        lbStart_->setPosition(layout(240, 235));
        // Starts transparent; showStartInfo(true) brings it up.
        lbStart_->setOpacity(0);
        lbStart_->setColor(ccColor3B{0xFF, 0xF3, 0xD6});  // light on the dark cave; the font has a dark outline
        if (layer_) layer_->addChild(lbStart_.get());
    }
    for (float x : {55.0f, 75.0f, 95.0f}) {
        CCSprite* slot = sheet ? sheet->spriteWithFrame("star_empty.png", layout(x, 306)) : nullptr;
        if (!slot) continue;
        slot->setScale(kSlotScale);
        stars_->addObject(slot);
    }
    isShowingStartInfo_ = false;
    reset();
    return true;
}

// The score is read from the camera at once, so the camera has to be back at its start first: an
// offset of 1200 would give 120 here, not 0.
void Stats::reset() {
    showStartHint(false);
    prevScore_ = -1;
    score_ = 0;
    updateScore();
    if (lbStart_) lbStart_->setScale(1.0f);
    lbStartGrow_ = true;
    prevStartsCollected_ = -1;
    for (NSObject* o : *stars_) {
        auto* slot = static_cast<CCSprite*>(o);
        slot->stopAllActions();
        slot->setScale(kSlotScale);
    }
    updateStars(false);
}

void Stats::show(bool on) {
    visible_ = on;
    if (spPause_) spPause_->setVisible(on);
    if (lbScore_) lbScore_->setVisible(on);
    showStars(on);
}

void Stats::showStars(bool on) {
    for (NSObject* o : *stars_) static_cast<CCSprite*>(o)->setVisible(on);
    // With fewer than three seeds the slots appear, but the x and the count keep their state.
    // Hiding skips this test and hides them all.
    if (on && tooFewSeeds(gh_->collectedStars())) return;
    if (spX_) spX_->setVisible(on);
    if (lbSeeds_) lbSeeds_->setVisible(on);
}

void Stats::showStartHint(bool on) {
    if (lbStart_) lbStart_->setString(on ? kStartHintText : kStartText);
}

void Stats::showStartInfo(bool on) {
    if (lbStart_) {
        if (on) {
            lbStart_->setOpacity(255);
            lbStart_->setVisible(true);
            // Repeated calls while the hint is showing leave the running pulse alone instead of
            // restarting it.
            if (!isShowingStartInfo_) {
                lbStart_->stopAllActions();
                lbStart_->setScale(1.0f);
                lbStart_->runAction(CCRepeatForever::actionWithAction(
                    CCSequence::actions(CCScaleTo::actionWithDuration(0.45f, 1.2f),
                                        CCScaleTo::actionWithDuration(0.3f, 1.0f))));
            }
        } else if (lbStart_->opacity() == 255) {
            // A fade already under way is left to finish.
            lbStart_->stopAllActions();
            lbStart_->runAction(CCFadeOut::actionWithDuration(0.2f));
        }
    }
    // Set last, since the test above needs the previous state.
    isShowingStartInfo_ = on;
}

void Stats::tick(float) {
    if (lbStart_) {
        // Completes a fade-out: once the opacity reaches 0 the label is hidden and the scaling
        // below is skipped.
        if (lbStart_->opacity() == 0) lbStart_->setVisible(false);
        if (lbStart_->visible()) {
            float s = lbStart_->scaleX();
            if (lbStartGrow_) {
                // The step is per call, not per second: growing from 1.0 past 1.1 takes about 25
                // calls.
                s += 0.004f;
                if (s > 1.1f) lbStartGrow_ = false;
            } else {
                s -= 0.004f;
                if (s < 1.0f) {
                    s = 1.0f;
                    lbStartGrow_ = true;
                }
            }
            lbStart_->setScale(s);
        }
    }
    updateScore();
    updateStars(false);
}

void Stats::updateScore() {
    const int meters = static_cast<int>(camera_->offset().x / 10);
    // An offset of 1239 gives 123, and the label stays untouched until 1240. A value given to
    // setScore also lasts until the meters change.
    if (meters == prevScore_) return;
    if (lbScore_) lbScore_->setString(NSFormat("%d", meters));
    prevScore_ = meters;
    score_ = meters;
}

// Splits the count into full packs of three and the slots to light: 7 seeds give 2 packs and 1 lit
// slot, 6 give 2 packs and 3 lit. The dim flag has an effect only when the count has changed.
void Stats::updateStars(bool dim) {
    const int n = gh_->collectedStars();
    if (n == prevStartsCollected_) return;
    const int packs = n / 3;
    int lit = n;
    if (n > 3) {
        lit = n - 3 * packs;
        if (lit == 0) lit = 3;  // a full set toward the next three
    }
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    int i = 0;
    for (NSObject* o : *stars_) {
        auto* slot = static_cast<CCSprite*>(o);
        // The increment stands before the && so that it also runs when dim is set. With lit at 2,
        // slots 0 and 1 are on and slot 2 is off.
        const bool on = lit > i++ && !dim;
        slot->setOpacity(on ? 255 : 80);
        if (sheet) sheet->setFrame(on ? "coin.png" : "star_empty.png", slot);
        // Ends the pulse from the previous count, so repeating actions do not pile up on a slot.
        slot->stopAllActions();
        if (n >= 3) {
            // The ability is ready.
            slot->runAction(CCRepeatForever::actionWithAction(CCSequence::actions(
                CCScaleTo::actionWithDuration(0.2f, 0.8f), CCScaleTo::actionWithDuration(0.3f, kSlotScale))));
        } else {
            slot->setScale(kSlotScale);
        }
    }
    if (lbSeeds_) lbSeeds_->setString(NSFormat("%d", packs));
    const bool show = !tooFewSeeds(n);
    if (lbSeeds_) lbSeeds_->setVisible(show);
    if (spX_) spX_->setVisible(show);
    prevStartsCollected_ = n;
}
