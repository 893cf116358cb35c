/*
 * Turns a button tap into a table action, identified by the sender's tag and the cell's row at
 * that moment. The path is null when the table has no table view.
 */
#include "OFTableCellHelperActionCell.h"

#include "OFTableControllerHelper.h"

NS_IMPLEMENT_CLASS(OFTableCellHelperActionCell, OFTableCellHelper,
    cls.method("buttonPressed:", &OFTableCellHelperActionCell::buttonPressed);
)

void OFTableCellHelperActionCell::buttonPressed(NSObject* sender) {
    OFTableControllerHelper* table = owningTable();
    auto* view = dynamic_cast<UIView*>(sender);
    if (!table || !view) return;
    NSIndexPath* path = table->tableView() ? table->tableView()->indexPathForCell(this) : nullptr;
    table->actionPressedForTag(view->tag(), path);
}
