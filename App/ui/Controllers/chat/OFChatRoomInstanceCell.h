#pragma once
// A concrete chat room ("ChatRoomInstance"): its name (tag 1), how many are
// in it out of how many it takes (tag 2, red when full) and the chat mark
// (tag 4, its full variant when full).
#include "OFTableCellHelper.h"

class OFChatRoomInstanceCell : public OFTableCellHelper {
    NS_CLASS(OFChatRoomInstanceCell, OFTableCellHelper)

    static constexpr int kNameTag = 1;
    static constexpr int kCountTag = 2;
    static constexpr int kIconTag = 4;
    static constexpr float kGrey = 0.278f;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }
};
