#pragma once
// A kind of chat room ("ChatRoomDefinition"): its name (tag 1) beside the
// chat mark (tag 5).
#include <string>

#include "OFTableCellHelper.h"

class UIImage;

class OFChatRoomDefinitionCell : public OFTableCellHelper {
    NS_CLASS(OFChatRoomDefinitionCell, OFTableCellHelper)

    static constexpr int kNameTag = 1;
    static constexpr int kIconTag = 5;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    // The chat mark, the same for every kind of room; its full variant for a full room.
    static UIImage* getChatIconForChatType(const std::string& roomType, bool full);
};
