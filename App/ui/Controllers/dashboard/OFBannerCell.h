#pragma once
// The base of the strips shown above a framed screen's content. The framed
// navigation makes one by the screen's banner name, feeds it the screen's
// banner resource and sets the screen as its provider; a tap on the strip
// goes back to that screen.
#include <string>

#include "OFTableCellHelper.h"

class UIViewController;

class OFBannerCell : public OFTableCellHelper {
    NS_CLASS(OFBannerCell, OFTableCellHelper)

    bool initOFTableCellHelper(const std::string& reuseIdentifier) override;
    ~OFBannerCell() override;

    // The screen the banner stands for; not retained (the screen owns the
    // framed info that holds this cell). It answers "onBannerClicked" and
    // may answer "bannerProfilePictureTouched" (registered selectors).
    UIViewController* bannerProvider() const { return mBannerProvider; }
    void setBannerProvider(UIViewController* provider) { mBannerProvider = provider; }

    void touchesEnded(UITouchSet* touches, UIEvent* event) override;

protected:
    // Sends a selector without arguments to the provider when it has one that
    // answers it; tells whether it was sent.
    bool sendToProvider(const char* selectorName);

private:
    UIViewController* mBannerProvider = nullptr;
};
