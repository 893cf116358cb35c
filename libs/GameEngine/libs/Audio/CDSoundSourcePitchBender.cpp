/*
 * Binds the generic property modifier to one sound source's pitch, forwarding reads, writes and
 * the stop request to the handle after a cast.
 */
#include "CDSoundSourcePitchBender.h"

NS_IMPLEMENT_CLASS(CDSoundSourcePitchBender, CDPropertyModifier)

// A target of another kind is left alone.
void CDSoundSourcePitchBender::_setTargetProperty(float value) {
    NSSend(NSCast<CDSoundSource>(target()), &CDSoundSource::setPitch, value);
}

float CDSoundSourcePitchBender::_getTargetProperty() {
    return NSSend(NSCast<CDSoundSource>(target()), &CDSoundSource::pitch);
}

void CDSoundSourcePitchBender::_stopTarget() {
    NSSend(NSCast<CDSoundSource>(target()), &CDSoundSource::stop);
}
