#pragma once
// The green count badge as a layout file places it.
#include "OFBadgeView.h"

class OFGreenBadgeView : public OFBadgeView {
    NS_CLASS(OFGreenBadgeView, OFBadgeView)

    // The layout file's frame, with the green images.
    bool initWithCoder(NSCoder* coder) override;
};
