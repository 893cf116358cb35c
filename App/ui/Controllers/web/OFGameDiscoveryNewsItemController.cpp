/*
 * Builds the page's path from the news item's resource id, left empty without an item.
 */
#include "OFGameDiscoveryNewsItemController.h"

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(OFGameDiscoveryNewsItemController, OFWebViewController)

std::string OFGameDiscoveryNewsItemController::getAction() {
    return NSFormat("game_discovery_news_items/%@.iphone", mNewsItem ? mNewsItem->resourceId() : std::string());
}
