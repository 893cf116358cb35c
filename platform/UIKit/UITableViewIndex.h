#pragma once
// The column of section index titles at a table's right edge. It stays put
// while the table scrolls (the table places it at its offset); a touch on a
// title, and a finger dragged along the column, pick that title.
#include <string>
#include <vector>

#include "UIKit/UIView.h"

class UITableView;

class UITableViewIndex : public UIView {
    NS_CLASS(UITableViewIndex, UIView)

    bool initWithFrame(CGRect frame) override;

    const std::vector<std::string>& titles() const { return titles_; }
    void setTitles(const std::vector<std::string>& titles);
    // The table told of picks (not retained).
    void setTableView(UITableView* table) { table_ = table; }
    // The title under a point of the column's coordinates (clamped to the ends), -1 without titles.
    long indexAtPoint(CGPoint p) const;
    // Where a title is drawn (its band of the column).
    CGRect rectForIndex(long index) const;

    void drawRect(CGRect rect) override;
    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;

private:
    void pick(UITouchSet* touches);

    std::vector<std::string> titles_;
    UITableView* table_ = nullptr;
    long last_ = -1;
    bool touched_ = false;
};
