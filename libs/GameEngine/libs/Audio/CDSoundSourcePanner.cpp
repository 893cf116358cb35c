/*
 * Binds the generic property modifier to one sound source's pan, forwarding reads, writes and the
 * stop request to the handle after a cast.
 */
#include "CDSoundSourcePanner.h"

NS_IMPLEMENT_CLASS(CDSoundSourcePanner, CDPropertyModifier)

// A target of another kind is left alone.
void CDSoundSourcePanner::_setTargetProperty(float value) {
    NSSend(NSCast<CDSoundSource>(target()), &CDSoundSource::setPan, value);
}

float CDSoundSourcePanner::_getTargetProperty() {
    return NSSend(NSCast<CDSoundSource>(target()), &CDSoundSource::pan);
}

void CDSoundSourcePanner::_stopTarget() {
    NSSend(NSCast<CDSoundSource>(target()), &CDSoundSource::stop);
}
