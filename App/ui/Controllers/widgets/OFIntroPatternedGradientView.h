#pragma once
// The intro flow's framed background: as the unframed one, and it leaves
// 8 points clear round its content frame view (outlet "contentFrameView").
#include "OFPatternedGradientView.h"

class OFIntroPatternedGradientView : public OFPatternedGradientView {
    NS_CLASS(OFIntroPatternedGradientView, OFPatternedGradientView)

    bool initWithCoder(NSCoder* coder) override;
};
