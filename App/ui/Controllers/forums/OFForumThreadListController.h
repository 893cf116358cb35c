#pragma once
// The threads of one forum topic, a page at a time, with the compose button
// for a new discussion. The list is kept as it is when shown again, except
// right after the player started a discussion from it.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"

#include "OFForumTopic.h"


class OFForumThreadListController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFForumThreadListController, OFTableSequenceControllerHelper)

    static OFForumThreadListController* threadBrowser(OFForumTopic* topic);

    OFForumTopic* topic() const { return mTopic; }
    void setTopic(OFForumTopic* topic) { mTopic = topic; }
    bool justPostedNewThread() const { return mJustPostedNewThread; }
    // "topic_id" and "topic_title" name the topic.
    void customLoader(NSObject* params);

    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    bool usePlainTableSectionHeaders() override { return true; }
    std::string getNoDataFoundMessage() override { return "There are no discussions"; }
    // A topic the server never named cannot be listed or posted to.
    bool autoLoadData() override { return hasTopicId(); }
    std::string getDataNotLoadedYetMessage() override { return kNoTopicMessage; }
    bool hasTopicId() const { return mTopic && !mTopic->resourceId().empty(); }
    static constexpr const char* kNoTopicMessage = "This forum isn't available for this game.";
    bool shouldAlwaysRefreshWhenShown() override { return mJustPostedNewThread; }
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The compose button.
    void _post();

private:
    Ref<OFForumTopic> mTopic;
    bool mJustPostedNewThread = false;
};
