#pragma once
// The red count badge as a layout file places it.
#include "OFBadgeView.h"

class OFRedBadgeView : public OFBadgeView {
    NS_CLASS(OFRedBadgeView, OFBadgeView)

    // The layout file's frame, with the red images.
    bool initWithCoder(NSCoder* coder) override;
};
