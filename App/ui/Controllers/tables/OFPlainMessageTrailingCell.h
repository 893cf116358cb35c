/*
 * Keeps a retained label that stays null until the registered field or setMessageLabel fills it,
 * since the class builds no views itself.
 */
#pragma once
// A trailing cell with one message label.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"
#include "UIKit/UILabel.h"

class OFPlainMessageTrailingCell : public OFTableCellHelper {
    NS_CLASS(OFPlainMessageTrailingCell, OFTableCellHelper)

    ~OFPlainMessageTrailingCell() override;
    UILabel* messageLabel() const { return mMessageLabel; }
    void setMessageLabel(UILabel* label) { mMessageLabel = label; }

private:
    Ref<UILabel> mMessageLabel;
};
