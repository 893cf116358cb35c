#pragma once
// The item the strip shows when the feed could not be had from the server:
// a tap asks every strip to load the feed again ("gameFeedShouldRefresh").
#include "Foundation/Ref.h"
#include "OFGameFeedItem.h"
#include "UIKit/UIImageView.h"

class OFGameFeedErrorItem : public OFGameFeedItem {
    NS_CLASS(OFGameFeedErrorItem, OFGameFeedItem)

    static constexpr const char* kShouldRefresh = "gameFeedShouldRefresh";

    UIImageView* icon() const { return mIcon; }
    void onClicked() override;

private:
    Ref<UIImageView> mIcon;
};
