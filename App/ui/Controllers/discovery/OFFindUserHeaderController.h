#pragma once
// The search bar over the find-user list ("FindUserHeader"). The list is
// the bar's delegate; the header's height follows the bar.
#include "Foundation/Ref.h"
#include "OFTableControllerHeader.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UIViewController.h"

class OFFindUserHeaderController : public UIViewController, public OFTableControllerHeader {
    NS_CLASS(OFFindUserHeaderController, UIViewController)

    ~OFFindUserHeaderController() override;

    UISearchBar* searchBar() const { return mSearchBar; }
    // The header spans the table and ends under the bar.
    void resizeView(UIView* table) override;

private:
    Ref<UISearchBar> mSearchBar;
};
