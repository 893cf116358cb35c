#include "UIKit/UITextField.h"

NS_IMPLEMENT_CLASS(UITextField, UIView)
