#pragma once
// A forum topic ("ForumTopic"): its title beside the topic icon, or the chat
// icon for the entry that stands for the chat rooms.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class UIImageView;
class UILabel;

class OFForumTopicCell : public OFTableCellHelper {
    NS_CLASS(OFForumTopicCell, OFTableCellHelper)

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    UILabel* titleLabel() const { return mTitleLabel; }
    UIImageView* topicIcon() const { return mTopicIcon; }

private:
    Ref<UILabel> mTitleLabel;
    Ref<UIImageView> mTopicIcon;
};
