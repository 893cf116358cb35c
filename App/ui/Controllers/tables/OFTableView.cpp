#include "OFTableView.h"

NS_IMPLEMENT_CLASS(OFTableView, UITableView)

UIView* OFTableView::hitTest(CGPoint p, UIEvent* event) {
    // A table that scrolls takes the touch itself (the base behaviour) and
    // hands it to the cell's content under the finger until a drag begins:
    // a touch given to the content directly never reaches the scroll view,
    // so a drag starting on a row would select the row instead of scrolling.
    if (!isScrollEnabled() && !isDecelerating() && !isEditing()) {
        if (NSIndexPath* path = indexPathForRowAtPoint(p)) {
            if (UITableViewCell* cell = cellForRowAtIndexPath(path)) {
                // The deepest view of the cell's content under the point, or
                // the content view itself.
                UIView* contentView = cell->contentView();
                CGPoint inContent = contentView->convertPointFromView(p, this);
                if (UIView* hit = contentView->hitTest(inContent, event)) return hit;
                return contentView;
            }
        }
    }
    return UITableView::hitTest(p, event);
}
