#pragma once
// The profile screen's background: its pattern alone.
#include "OFPatternedGradientView.h"

class OFProfilePatternedGradientView : public OFPatternedGradientView {
    NS_CLASS(OFProfilePatternedGradientView, OFPatternedGradientView)

    bool initWithCoder(NSCoder* coder) override;
};
