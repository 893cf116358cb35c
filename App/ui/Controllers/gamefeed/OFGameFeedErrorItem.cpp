/*
 * A tap posts the refresh notification in place of the base item's click logging and dispatch.
 */
#include "OFGameFeedErrorItem.h"

#include "Foundation/NSNotificationCenter.h"

NS_IMPLEMENT_CLASS(OFGameFeedErrorItem, OFGameFeedItem,
    cls.field("icon", &OFGameFeedErrorItem::mIcon);
)

void OFGameFeedErrorItem::onClicked() {
    NSNotificationCenter::defaultCenter()->postNotificationName(kShouldRefresh, nullptr);
}
