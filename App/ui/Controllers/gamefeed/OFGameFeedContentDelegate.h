#pragma once
// What the feed's content asks of the strip that shows it.
class NSDictionary;
class UIView;

class OFGameFeedContentDelegate {
public:
    virtual ~OFGameFeedContentDelegate() = default;
    // 1 loading, 2 offline, 3 server error, 4 items shown.
    virtual void gameFeedContentSetDisplay(int display) = 0;
    // A view for one item of the feed or of the ads (nullptr: left out).
    virtual UIView* gameFeedContentMakeItem(NSDictionary* itemData) = 0;
    // A placeholder for an ad slot.
    virtual UIView* gameFeedContentMakeAdSlot() = 0;
    // The ad replaces the slot at its place in the feed; the strip decides
    // how the one goes and the other comes.
    virtual void gameFeedContentReplaceAdSlot(UIView* slot, UIView* ad) = 0;
    // A configuration was read (the customization may have changed).
    virtual void gameFeedContentConfigurationChanged() {}
};
