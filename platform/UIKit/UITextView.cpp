#include "UIKit/UITextView.h"

NS_IMPLEMENT_CLASS(UITextView, UIView)
