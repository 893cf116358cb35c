/*
 * Fills the table cell for one kind of chat room from its OFChatRoomDefinition, finding the label
 * and the image view by tag and skipping whichever the layout lacks.
 */
#include "OFChatRoomDefinitionCell.h"

#include "Foundation/NSStringFormat.h"
#include "OFChatRoomDefinition.h"
#include "OFImageLoader.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFChatRoomDefinitionCell, OFTableCellHelper)

UIImage* OFChatRoomDefinitionCell::getChatIconForChatType(const std::string&, bool full) {
    // The suffix is "Full" or nothing, giving "OFIconChatFull.png" or "OFIconChat.png"; the room
    // type plays no part.
    return OFImageLoader::loadImage(NSFormat("OFIconChat%@.png", std::string(full ? "Full" : "")));
}

void OFChatRoomDefinitionCell::onResourceChanged(NSObject* resource) {
    auto* definition = dynamic_cast<OFChatRoomDefinition*>(resource);
    if (!definition) return;
    // A room's name comes from the server: plain text.
    if (auto* name = dynamic_cast<UILabel*>(viewWithTag(kNameTag))) name->setText(definition->roomName());
    if (auto* icon = dynamic_cast<UIImageView*>(viewWithTag(kIconTag)))
        icon->setImage(getChatIconForChatType(definition->roomType(), false));
}
