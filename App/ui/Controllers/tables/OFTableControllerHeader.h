#pragma once
// Adopted by table header controllers that size themselves to the list they
// head.
class UIView;

class OFTableControllerHeader {
public:
    virtual ~OFTableControllerHeader() = default;
    virtual void resizeView(UIView* view) = 0;
};
