#include "OFBannerCell.h"

#include "OFBannerProvider.h"
#include "UIKit/UIViewController.h"

// The framed stack hands the screen over by selector.
NS_IMPLEMENT_CLASS(OFBannerCell, OFTableCellHelper,
    cls.method("setBannerProvider:", &OFBannerCell::setBannerProvider);
)

OFBannerCell::~OFBannerCell() = default;

bool OFBannerCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    return OFTableCellHelper::initOFTableCellHelper(reuseIdentifier);
}

void OFBannerCell::touchesEnded(UITouchSet* touches, UIEvent* event) {
    OFTableCellHelper::touchesEnded(touches, event);
    sendBannerClicked();
}

void OFBannerCell::sendBannerClicked() {
    auto* provider = dynamic_cast<OFBannerProvider*>(mBannerProvider);
    if (!provider) return;
    // The provider may pop itself (and this cell) while it answers.
    Ref<OFBannerCell> keep(this);
    Ref<UIViewController> keepProvider(mBannerProvider);
    provider->onBannerClicked();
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
