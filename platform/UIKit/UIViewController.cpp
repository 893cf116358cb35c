#include "UIKit/UIViewController.h"

NS_IMPLEMENT_CLASS(UIViewController, UIResponder)

UIViewController::~UIViewController() {
    if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
}

void UIViewController::setView(UIView* view) {
    if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
    view_ = view;
    if (view) view->setViewController(this);
}

UIResponder* UIViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }
