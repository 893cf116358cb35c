#pragma once
// The intro flow's background without a content frame: the same light
// gradient at a slant under the intro pattern, clear behind on a large
// screen; layout files name it apart from the framed one.
#include "OFIntroPatternedGradientView.h"

class OFUnframedIntroPatternedGradientView : public OFIntroPatternedGradientView {
    NS_CLASS(OFUnframedIntroPatternedGradientView, OFIntroPatternedGradientView)
};
