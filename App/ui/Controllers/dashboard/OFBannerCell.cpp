#include "OFBannerCell.h"

#include "UIKit/UIViewController.h"

NS_IMPLEMENT_CLASS(OFBannerCell, OFTableCellHelper)

OFBannerCell::~OFBannerCell() = default;

bool OFBannerCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    return OFTableCellHelper::initOFTableCellHelper(reuseIdentifier);
}

void OFBannerCell::touchesEnded(UITouchSet* touches, UIEvent* event) {
    OFTableCellHelper::touchesEnded(touches, event);
    sendToProvider("onBannerClicked");
}

bool OFBannerCell::sendToProvider(const char* selectorName) {
    if (!mBannerProvider) return false;
    const SEL selector = sel(selectorName);
    if (!mBannerProvider->respondsToSelector(selector)) return false;
    // The provider may pop itself (and this cell) while it answers.
    Ref<OFBannerCell> keep(this);
    Ref<UIViewController> keepProvider(mBannerProvider);
    mBannerProvider->performSelector(selector);
    return true;
}
