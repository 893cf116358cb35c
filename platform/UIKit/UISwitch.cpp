#include "UIKit/UISwitch.h"

NS_IMPLEMENT_CLASS(UISwitch, UIView)
