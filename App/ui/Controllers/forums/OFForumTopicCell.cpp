/*
 * Fills a topic row from its resource, choosing the icon by whether the topic has an id.
 */
#include "OFForumTopicCell.h"

#include "OFForumTopic.h"
#include "OFImageLoader.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFForumTopicCell, OFTableCellHelper,
    cls.field("titleLabel", &OFForumTopicCell::mTitleLabel);
    cls.field("topicIcon", &OFForumTopicCell::mTopicIcon);
)

void OFForumTopicCell::onResourceChanged(NSObject* resource) {
    auto* topic = dynamic_cast<OFForumTopic*>(resource);
    if (!topic) return;
    if (mTitleLabel) mTitleLabel->setText(topic->title());
    // An empty id marks the chat entry, the same test OFForumTopicListController uses when the row
    // is tapped.
    if (mTopicIcon)
        mTopicIcon->setImage(OFImageLoader::loadImage(topic->resourceId().empty() ? "OFIconChat.png" : "OFForumTopicSmall.png"));
}
