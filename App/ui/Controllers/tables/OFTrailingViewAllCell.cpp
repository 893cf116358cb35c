/*
 * Registers the cell class and exposes its label as "textLabel".
 */
#include "OFTrailingViewAllCell.h"

NS_IMPLEMENT_CLASS(OFTrailingViewAllCell, OFTableCellHelper,
    cls.field("textLabel", &OFTrailingViewAllCell::mTextLabel);
)

OFTrailingViewAllCell::~OFTrailingViewAllCell() = default;
