/*
 * Binds the generic property modifier to the effects engine: each hook casts the target and
 * forwards to its master gain setter, getter or stop-all call.
 */
#include "CDSoundEngineFader.h"

NS_IMPLEMENT_CLASS(CDSoundEngineFader, CDPropertyModifier)

// A target of another kind is left alone.
void CDSoundEngineFader::_setTargetProperty(float value) {
    NSSend(NSCast<CDSoundEngine>(target()), &CDSoundEngine::setMasterGain, value);
}

float CDSoundEngineFader::_getTargetProperty() {
    return NSSend(NSCast<CDSoundEngine>(target()), &CDSoundEngine::masterGain);
}

void CDSoundEngineFader::_stopTarget() {
    NSSend(NSCast<CDSoundEngine>(target()), &CDSoundEngine::stopAllSounds);
}
