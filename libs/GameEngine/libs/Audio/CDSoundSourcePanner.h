#pragma once
// Moves the pan of a reserved sound source; stopping stops the source.
#include "CDPropertyModifier.h"
#include "CDSoundSource.h"

class CDSoundSourcePanner : public CDPropertyModifier {
    NS_CLASS(CDSoundSourcePanner, CDPropertyModifier)

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    NSClass* _allowableType() const override { return CDSoundSource::staticClass(); }
};
