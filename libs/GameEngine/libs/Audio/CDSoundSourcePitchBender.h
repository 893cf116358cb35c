#pragma once
// Bends the pitch of a reserved sound source; stopping stops the source.
#include "CDPropertyModifier.h"
#include "CDSoundSource.h"

class CDSoundSourcePitchBender : public CDPropertyModifier {
    NS_CLASS(CDSoundSourcePitchBender, CDPropertyModifier)

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    NSClass* _allowableType() const override { return CDSoundSource::staticClass(); }
};
