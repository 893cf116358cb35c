#pragma once
// The row under an expanded IM conversation ("InboxAction"): an inlay
// framing the actions, and the delete button (tag 1).
#include "Foundation/Ref.h"
#include "OFTableCellHelperActionCell.h"

class UIImageView;

class OFInboxIMActionCell : public OFTableCellHelperActionCell {
    NS_CLASS(OFInboxIMActionCell, OFTableCellHelperActionCell)

    ~OFInboxIMActionCell() override;

    void awakeFromNib() override;
    void addInlay();
    bool hasConstantHeight() const override { return true; }
    UIImageView* inlayView() const { return mInlayView; }

private:
    Ref<UIImageView> mInlayView;
};
