#pragma once
// One choice of a choice list: a plain button that hands its index to its
// list when pressed.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFChoiceListController;

class OFChoiceButton : public UIButton {
    NS_CLASS(OFChoiceButton, UIButton)

    bool initWithList(OFChoiceListController* list, const std::string& title, int value);
    void processButton();

    int returnValue() const { return returnValue_; }
    OFChoiceListController* controller() const { return controller_; }

private:
    int returnValue_ = 0;
    // Not retained: the list owns its view, which holds the buttons.
    OFChoiceListController* controller_ = nullptr;
};
