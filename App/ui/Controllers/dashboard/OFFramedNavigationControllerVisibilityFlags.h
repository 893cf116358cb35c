#pragma once
// Which parts of a framed stack show: the banner strip, the screen's own
// bottom view, the navigation bar.
struct OFFramedNavigationControllerVisibilityFlags {
    static constexpr unsigned kBanner = 1;
    static constexpr unsigned kBottomView = 2;
    static constexpr unsigned kNavBar = 4;

    bool showBanner = false;
    bool showBottomView = false;
    bool showNavBar = false;

    unsigned bits() const {
        return (showBanner ? kBanner : 0) | (showBottomView ? kBottomView : 0) | (showNavBar ? kNavBar : 0);
    }
    static OFFramedNavigationControllerVisibilityFlags fromBits(unsigned bits) {
        OFFramedNavigationControllerVisibilityFlags f;
        f.showBanner = (bits & kBanner) != 0;
        f.showBottomView = (bits & kBottomView) != 0;
        f.showNavBar = (bits & kNavBar) != 0;
        return f;
    }
    bool operator==(const OFFramedNavigationControllerVisibilityFlags&) const = default;
};
