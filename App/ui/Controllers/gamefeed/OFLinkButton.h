#pragma once
// A button drawn like a text link: as usual, then underlined in its title's
// colour along the bottom edge, 2 points in from each end.
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFLinkButton : public UIButton {
    NS_CLASS(OFLinkButton, UIButton)

    void drawRect(CGRect rect) override;
};
