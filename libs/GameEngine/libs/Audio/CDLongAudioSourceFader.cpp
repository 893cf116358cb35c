/*
 * Lets the property modifier read and write the volume of a long-audio channel, casting the target
 * on each call, and pauses the channel as its stop step.
 */
#include "CDLongAudioSourceFader.h"

NS_IMPLEMENT_CLASS(CDLongAudioSourceFader, CDPropertyModifier)

// A target of another kind is left alone.
void CDLongAudioSourceFader::_setTargetProperty(float value) {
    NSSend(NSCast<CDLongAudioSource>(target()), &CDLongAudioSource::setVolume, value);
}

float CDLongAudioSourceFader::_getTargetProperty() {
    return NSSend(NSCast<CDLongAudioSource>(target()), &CDLongAudioSource::volume);
}

void CDLongAudioSourceFader::_stopTarget() {
    NSSend(NSCast<CDLongAudioSource>(target()), &CDLongAudioSource::pause);
}
