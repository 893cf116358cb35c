#pragma once
// Fades the volume of a long-audio channel; stopping pauses it.
#include "CDPropertyModifier.h"
#include "CDLongAudioSource.h"

class CDLongAudioSourceFader : public CDPropertyModifier {
    NS_CLASS(CDLongAudioSourceFader, CDPropertyModifier)

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    NSClass* _allowableType() const override { return CDLongAudioSource::staticClass(); }
};
