/*
 * Registers the cell's class and its label field by name.
 */
#include "OFPlainMessageTrailingCell.h"

NS_IMPLEMENT_CLASS(OFPlainMessageTrailingCell, OFTableCellHelper,
    cls.field("messageLabel", &OFPlainMessageTrailingCell::mMessageLabel);
)

OFPlainMessageTrailingCell::~OFPlainMessageTrailingCell() = default;
