#pragma once
// One page of the web UI on its bar, with the picture of the page taken when
// the next page was pushed over it (slid back in when that page goes).
#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationItem.h"

class OFWebUINavigationItem : public UINavigationItem {
    NS_CLASS(OFWebUINavigationItem, UINavigationItem)

    UIImage* image() const { return image_; }
    void setImage(UIImage* image) { image_ = image; }

private:
    Ref<UIImage> image_;
};
