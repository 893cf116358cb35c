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

    // The screen the banner stands for, an OFBannerProvider; not retained
    // (the framed stack holds this cell only while the screen is stacked).
    // A screen may also register "bannerProfilePictureTouched".
    UIViewController* bannerProvider() const { return mBannerProvider; }
    void setBannerProvider(UIViewController* provider) { mBannerProvider = provider; }

    void touchesEnded(UITouchSet* touches, UIEvent* event) override;

protected:
    // Tells the provider the strip was tapped.
    void sendBannerClicked();
    // Sends a registered selector without arguments to the provider when it
    // answers it; tells whether it was sent.
    bool sendToProvider(const char* selectorName);

private:
    UIViewController* mBannerProvider = nullptr;
};
