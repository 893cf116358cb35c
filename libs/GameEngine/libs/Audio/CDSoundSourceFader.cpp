/*
 * Binds the generic property modifier to one sound source's gain, so a fade reads and writes
 * through the handle and its mute handling.
 */
#include "CDSoundSourceFader.h"

NS_IMPLEMENT_CLASS(CDSoundSourceFader, CDPropertyModifier)

// A target of another kind is left alone.
void CDSoundSourceFader::_setTargetProperty(float value) {
    NSSend(NSCast<CDSoundSource>(target()), &CDSoundSource::setGain, value);
}

float CDSoundSourceFader::_getTargetProperty() {
    return NSSend(NSCast<CDSoundSource>(target()), &CDSoundSource::gain);
}

void CDSoundSourceFader::_stopTarget() {
    NSSend(NSCast<CDSoundSource>(target()), &CDSoundSource::stop);
}
