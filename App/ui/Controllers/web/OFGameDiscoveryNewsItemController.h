#pragma once
// One game-discovery news item, a page of the server; made directly by the
// news row that pushes it.
#include "Foundation/Ref.h"
#include "OFGameDiscoveryNewsItem.h"
#include "OFWebViewController.h"

class OFGameDiscoveryNewsItemController : public OFWebViewController {
    NS_CLASS(OFGameDiscoveryNewsItemController, OFWebViewController)

    OFGameDiscoveryNewsItem* newsItem() const { return mNewsItem; }
    void setNewsItem(OFGameDiscoveryNewsItem* item) { mNewsItem = item; }

    std::string getAction() override;
    std::string getTitle() override { return "News"; }

private:
    Ref<OFGameDiscoveryNewsItem> mNewsItem;
};
