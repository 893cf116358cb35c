#pragma once
// The common entrance of the game's menu screens: on show, every node is
// placed for the device's aspect ratio and the buttons fly in from alternate
// sides, later buttons arriving later.
#include "CCSprite.h"
#include "GameEngineMenuLayer.h"

class LrBase : public GameEngineMenuLayer {
    NS_CLASS(LrBase, GameEngineMenuLayer)

    void show() override;

    // Button i starts this far to the left (even i) or right (odd i) ...
    static constexpr float kFlyInDistance = 320.0f;
    // ... and arrives after this many seconds.
    static float flyInDuration(int index) { return 0.14f + 0.03f * static_cast<float>(index); }

    // The foreground bushes the screens draw over the play layer's:
    // "bush1.png" and "bush2.png" standing at (164, 0) and (404, 0).
    static CCSprite* addBush(CCNode* layer, int which, int z);
    // On an iPad, once (while the first bush is unscaled): the bushes are
    // stretched and placed for the wider screen as the play layer's are.
    static void fitBushesToDevice(CCSprite* bush1, CCSprite* bush2);
    // The background paper of a full-screen screen ("backPad_l4.pvr" on an
    // iPad, else "back_l4.pvr") at the screen centre, behind the layer's own
    // nodes by default.
    static CCSprite* addPaper(CCNode* layer, int z = -1);
    // Full opacity and no tint.
    static void brightenBushes(CCSprite* bush1, CCSprite* bush2);
    // Over 0.5 s to the dark tint of a bush behind the play.
    static void darkenBushes(CCSprite* bush1, CCSprite* bush2);

protected:
    // Buttons, sprites and labels, with the buttons' captions, to this opacity
    // at once (duration 0) or by fading.
    void setNodesOpacity(GLubyte opacity, float duration = 0);
};
