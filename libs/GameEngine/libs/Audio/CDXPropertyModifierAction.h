#pragma once
// A fade run by the action manager: each step drives a property modifier
// (volume, gain, pan or pitch) with the action's normalised time. Another
// writer wins: when the property no longer holds what this action last
// wrote, the action removes itself and leaves the other value in place.
//
// The action's target may be any object (a music channel, a sound source,
// the effects engine); only the modifier touches it.
#include "CCActionInterval.h"
#include "CDFloatInterpolator.h"
#include "CDPropertyModifier.h"
#include "Foundation/Ref.h"

class CDSoundSource;

class CDXPropertyModifierAction : public CCActionInterval {
    NS_CLASS(CDXPropertyModifierAction, CCActionInterval)
    using CCActionInterval::initWithDuration;

    // A new autoreleased action.
    static CDXPropertyModifierAction* actionWithDuration(float duration, CDPropertyModifier* modifier);
    // Retains the modifier; remembers the property's current value as the
    // one last written.
    bool initWithDuration(float duration, CDPropertyModifier* modifier);

    void update(float t) override;
    // Same class, same duration, the same modifier object.
    NSObject* copyWithZone(void* zone) const override;

    CDPropertyModifier* modifier() const { return modifier_; }
    float lastSetValue() const { return lastSetValue_; }

    // --- fades started on the shared action manager -------------------------
    // Each builds the modifier from the target's current value to
    // finalVolume, adds the action to CCActionManager::sharedManager() with
    // the faded object as target (not paused) and answers it (autoreleased,
    // held by the manager while it runs).
    //
    // The music channel (channel 0 of the shared audio manager); stopping pauses it.
    static CDXPropertyModifierAction* fadeBackgroundMusic(float duration, float finalVolume,
                                                          CDInterpolationType curveType, bool shouldStop);
    // The gain of one sound source; stopping stops it. Nothing (nullptr) for no source.
    static CDXPropertyModifierAction* fadeSoundEffect(float duration, float finalVolume, CDInterpolationType curveType,
                                                      bool shouldStop, CDSoundSource* effect);
    // The master gain of the audio manager's effects engine; stopping stops every sound.
    static CDXPropertyModifierAction* fadeSoundEffects(float duration, float finalVolume,
                                                       CDInterpolationType curveType, bool shouldStop);

private:
    Ref<CDPropertyModifier> modifier_;
    float lastSetValue_ = 0.0f;
};
