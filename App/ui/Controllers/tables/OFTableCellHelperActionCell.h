#pragma once
// A cell whose buttons report to the list: the button's tag and the row the
// cell shows at the time of the press.
#include "OFTableCellHelper.h"

class OFTableCellHelperActionCell : public OFTableCellHelper {
    NS_CLASS(OFTableCellHelperActionCell, OFTableCellHelper)

    // The buttons' action.
    void buttonPressed(NSObject* sender);
};
