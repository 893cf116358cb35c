/*
 * Keeps the label of a trailing row, called viewAllLabel in code but registered as "textLabel".
 */
#pragma once
// A trailing "view all" cell with one label.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"
#include "UIKit/UILabel.h"

class OFTrailingViewAllCell : public OFTableCellHelper {
    NS_CLASS(OFTrailingViewAllCell, OFTableCellHelper)

    ~OFTrailingViewAllCell() override;
    UILabel* viewAllLabel() const { return mTextLabel; }
    void setViewAllLabel(UILabel* label) { mTextLabel = label; }

private:
    // Null until a label is set.
    Ref<UILabel> mTextLabel;
};
