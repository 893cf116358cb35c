#pragma once
// The dashboard's table: a touch on a row goes to the row's content (its
// buttons and icons) while the table is at rest and not editing.
#include "UIKit/UITableView.h"

class OFTableView : public UITableView {
    NS_CLASS(OFTableView, UITableView)

    UIView* hitTest(CGPoint p, UIEvent* event) override;
};
