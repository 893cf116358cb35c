#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(UILabel, UIView)
