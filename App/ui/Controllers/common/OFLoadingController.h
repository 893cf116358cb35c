#pragma once
// The loading overlay put over a screen while its data loads or a form is
// sent: made by the name "Loading", shown and hidden by its view's slides.
#include <string>

#include "UIKit/UIViewController.h"

class OFLoadingView;

class OFLoadingController : public UIViewController {
    NS_CLASS(OFLoadingController, UIViewController)

    // Autoreleased; the overlay shows no text.
    static OFLoadingController* loadingControllerWithText(const std::string& text);
    void setLoadingText(const std::string& text) { (void)text; }

    void showLoadingScreen() { showLoadingScreen(true); }
    void showLoadingScreen(bool animated);
    void hide();

    // Without a layout file the overlay builds its own view.
    void loadView() override;
    void viewDidLoad() override;
    OFLoadingView* loadingView();

    bool isHiding() const { return mIsHiding; }

private:
    bool mIsHiding = false;
};
