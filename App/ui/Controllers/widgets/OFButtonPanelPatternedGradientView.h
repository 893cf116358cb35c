#pragma once
// The button panel's background: its pattern alone.
#include "OFPatternedGradientView.h"

class OFButtonPanelPatternedGradientView : public OFPatternedGradientView {
    NS_CLASS(OFButtonPanelPatternedGradientView, OFPatternedGradientView)

    bool initWithCoder(NSCoder* coder) override;
};
