/*
 * Runs a property modifier as a timed action and offers ready-made fades for music, one sound
 * source or the whole effects engine. Each fade reads the target's present level, builds the
 * matching modifier through startFade and hands the action to the shared manager. From then on
 * update() compares the property with the value remembered from the previous step before writing
 * the next one.
 */
#include "CDXPropertyModifierAction.h"

#include "CCActionManager.h"
#include "CDAudioManager.h"
#include "CDLongAudioSourceFader.h"
#include "CDSoundEngineFader.h"
#include "CDSoundSource.h"
#include "CDSoundSourceFader.h"

NS_IMPLEMENT_CLASS(CDXPropertyModifierAction, CCActionInterval)

CDXPropertyModifierAction* CDXPropertyModifierAction::actionWithDuration(float duration, CDPropertyModifier* modifier) {
    return NSMakeAutoreleased<CDXPropertyModifierAction>(
        [&](CDXPropertyModifierAction* a) { return a->initWithDuration(duration, modifier); });
}

bool CDXPropertyModifierAction::initWithDuration(float duration, CDPropertyModifier* modifier) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    modifier_ = modifier;
    // Sets the baseline for the first update(); left at 0, a property standing at 0.8 would look
    // changed by someone else and the action would remove itself at once.
    lastSetValue_ = NSSend(modifier, &CDPropertyModifier::_getTargetProperty);
    return true;
}

void CDXPropertyModifierAction::update(float t) {
    // The exact float comparison works because both sides come from the same getter. If the last
    // step read back 0.6 and other code then set 0.3, this step sees 0.3 and gives way.
    const float current = NSSend(modifier_.get(), &CDPropertyModifier::_getTargetProperty);
    if (current != lastSetValue_) {
        // Someone else set the property since our last step: theirs stands.
        CCActionManager::sharedManager()->removeAction(this);
        return;
    }
    NSSend(modifier_.get(), &CDPropertyModifier::modify, t);
    // Read back rather than computed, so a target that rounds or clamps what it is given is not
    // mistaken for another writer.
    lastSetValue_ = NSSend(modifier_.get(), &CDPropertyModifier::_getTargetProperty);
}

// The copy takes a fresh baseline from the property as it stands now, and the caller owns the
// result. Both actions drive one shared modifier, so a change to its settings affects both.
NSObject* CDXPropertyModifierAction::copyWithZone(void*) const {
    auto* copy = dynamic_cast<CDXPropertyModifierAction*>(getClass()->alloc());
    if (!copy) return nullptr;
    if (!copy->initWithDuration(duration_, modifier_.get())) {
        copy->release();
        return nullptr;
    }
    return copy;
}

namespace {
template <class Modifier>
CDXPropertyModifierAction* startFade(NSObject* target, float start, float duration, float finalVolume,
                                     CDInterpolationType curveType, bool shouldStop) {
    // adopt takes over the reference from NSMake without adding one. The local Ref lets go on
    // return, and the modifier lives on through the action's modifier_.
    Ref<Modifier> modifier = Ref<Modifier>::adopt(
        NSMake<Modifier>([&](Modifier* m) { return m->init(target, curveType, start, finalVolume); }));
    if (!modifier) return nullptr;
    // Set before the action is handed to the manager, so the choice is in place for every step.
    modifier->setStopTargetWhenComplete(shouldStop);
    CDXPropertyModifierAction* action = CDXPropertyModifierAction::actionWithDuration(duration, modifier.get());
    if (action) CCActionManager::sharedManager()->addAction(action, target, false);
    return action;
}
}  // namespace

CDXPropertyModifierAction* CDXPropertyModifierAction::fadeBackgroundMusic(float duration, float finalVolume,
                                                                          CDInterpolationType curveType,
                                                                          bool shouldStop) {
    CDLongAudioSource* music = CDAudioManager::sharedManager()->audioSourceForChannel(kASC_Left);
    if (!music) return nullptr;
    // Starting from the present volume avoids a jump: music at 0.4 faded to 1.0 ramps from 0.4.
    return startFade<CDLongAudioSourceFader>(music, music->volume(), duration, finalVolume, curveType, shouldStop);
}

CDXPropertyModifierAction* CDXPropertyModifierAction::fadeSoundEffect(float duration, float finalVolume,
                                                                      CDInterpolationType curveType, bool shouldStop,
                                                                      CDSoundSource* effect) {
    // The action manager takes no nil target.
    if (!effect) return nullptr;
    // For a muted source gain() answers the recorded gain, so the fade starts from that level
    // rather than from silence.
    return startFade<CDSoundSourceFader>(effect, effect->gain(), duration, finalVolume, curveType, shouldStop);
}

CDXPropertyModifierAction* CDXPropertyModifierAction::fadeSoundEffects(float duration, float finalVolume,
                                                                       CDInterpolationType curveType,
                                                                       bool shouldStop) {
    CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
    if (!engine) return nullptr;
    // The engine itself is the action's target, so this one fade covers the master gain instead of
    // running an action per source.
    return startFade<CDSoundEngineFader>(engine, engine->masterGain(), duration, finalVolume, curveType, shouldStop);
}
