/*
 * Fills the table cell for one concrete chat room: name, head count and chat mark. The icon file
 * is chosen by OFChatRoomDefinitionCell, so both cells draw from the same pair of pictures.
 */
#include "OFChatRoomInstanceCell.h"

#include "Foundation/NSStringFormat.h"
#include "OFChatRoomDefinitionCell.h"
#include "OFChatRoomInstance.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFChatRoomInstanceCell, OFTableCellHelper)

void OFChatRoomInstanceCell::onResourceChanged(NSObject* resource) {
    auto* room = dynamic_cast<OFChatRoomInstance*>(resource);
    if (!room) return;
    // Worked out once, so the colour of the count and the variant of the icon agree.
    const bool full = room->numUsersInRoom() == room->maxNumUsersInRoom();
    if (auto* name = dynamic_cast<UILabel*>(viewWithTag(kNameTag))) name->setText(room->roomName());
    if (auto* count = dynamic_cast<UILabel*>(viewWithTag(kCountTag))) {
        count->setText(NSFormat("%d/%d", room->numUsersInRoom(), room->maxNumUsersInRoom()));
        // The colour is set in both cases, so a cell that last showed a full room turns grey
        // again.
        count->setTextColor(full ? UIColor::redColor() : UIColor::colorWithRed(kGrey, kGrey, kGrey, 1.0f));
    }
    if (auto* icon = dynamic_cast<UIImageView*>(viewWithTag(kIconTag)))
        icon->setImage(OFChatRoomDefinitionCell::getChatIconForChatType(room->roomType(), full));
}
