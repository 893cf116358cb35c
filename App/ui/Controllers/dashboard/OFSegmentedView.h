#pragma once
// A tab bar dressed as a segmented control: overlapping rounded segments
// with large centred labels, made from layout files (or in code).
#include "OFTabBar.h"

class OFSegmentedView : public OFTabBar {
    NS_CLASS(OFSegmentedView, OFTabBar)

    bool initWithFrame(CGRect frame) override;
    bool initWithCoder(NSCoder* coder) override;

    // 40 on the large screen, 33 otherwise.
    static float segmentedViewHeight();

private:
    void setupDefaults();
};
