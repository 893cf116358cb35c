#include "UIKit/UIViewController.h"

NS_IMPLEMENT_CLASS(UIViewController, NSObject)
