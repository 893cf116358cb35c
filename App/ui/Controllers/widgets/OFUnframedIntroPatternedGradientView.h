#pragma once
// The intro flow's background without a content frame: the light gradient
// at a slant under the intro pattern; clear behind on a large screen, where
// the intro sits in a panel over the game.
#include "OFPatternedGradientView.h"

class OFUnframedIntroPatternedGradientView : public OFPatternedGradientView {
    NS_CLASS(OFUnframedIntroPatternedGradientView, OFPatternedGradientView)

    bool initWithCoder(NSCoder* coder) override;
};
