#pragma once
// Fades the effects engine's master gain; stopping stops every sound.
#include "CDPropertyModifier.h"
#include "CDSoundEngine.h"

class CDSoundEngineFader : public CDPropertyModifier {
    NS_CLASS(CDSoundEngineFader, CDPropertyModifier)

    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    NSClass* _allowableType() const override { return CDSoundEngine::staticClass(); }
};
