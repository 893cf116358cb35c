#pragma once
// A player row ("User"): the player's picture, name and whether the local
// player follows them.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFImageView;
class OFUserRelationshipIndicator;
class UILabel;

class OFUserCell : public OFTableCellHelper {
    NS_CLASS(OFUserCell, OFTableCellHelper)

    ~OFUserCell() override;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    OFImageView* profilePictureView() const { return mProfilePictureView; }
    UILabel* nameLabel() const { return mNameLabel; }
    OFUserRelationshipIndicator* relationshipIndicator() const { return mRelationshipIndicator; }

private:
    Ref<OFImageView> mProfilePictureView;
    Ref<UILabel> mNameLabel;
    Ref<OFUserRelationshipIndicator> mRelationshipIndicator;
};
