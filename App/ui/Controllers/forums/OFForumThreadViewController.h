#pragma once
// The posts of one forum thread, a page at a time, under a leading row whose
// star button adds the thread to the player's conversations or removes it.
// The reply button is left out for a locked thread. A post opens its
// author's profile, from which the post can be reported. The announcement
// detail screen builds on this one.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"

#include "OFForumThread.h"
#include "OFForumTopic.h"

class UIButton;

class OFForumThreadViewController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFForumThreadViewController, OFTableSequenceControllerHelper)

    static constexpr const char* kSubscribedTitle = "Remove From My Conversations    ";
    static constexpr const char* kUnsubscribedTitle = "Add To My Conversations    ";

    static OFForumThreadViewController* threadView(OFForumThread* thread, OFForumTopic* topic);

    OFForumThread* thread() const { return mThread; }
    virtual void setThread(OFForumThread* thread);
    OFForumTopic* topic() const { return mTopic; }
    void setTopic(OFForumTopic* topic) { mTopic = topic; }
    UIButton* subscribeButton() const { return mSubscribeButton; }
    // Filled from the leading row's layout, which this screen owns.
    void setSubscribeButton(UIButton* button);
    bool hideSubscribeAndReplyButtons() const { return mHideSubscribeAndReplyButtons; }
    void setHideSubscribeAndReplyButtons(bool hide) { mHideSubscribeAndReplyButtons = hide; }
    // "topic_id"; "thread_id" with "thread_title".
    void customLoader(NSObject* params);

    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    bool shouldAlwaysRefreshWhenShown() override { return false; }
    bool usePlainTableSectionHeaders() override { return true; }
    std::string getLeadingCellControllerNameForSection(OFTableSectionDescription* section) override;
    std::string getNoDataFoundMessage() override { return "There are no available posts"; }
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void viewWillAppear(bool animated) override;

    void _reply();
    void _subscribe();
    void _subscribeSuccess();
    void _subscribeFailure();
    void setSubscribeButtonForSubscriptionStatus();

protected:
    // Still on its navigation stack: replies for a popped screen change nothing on screen.
    bool isInStack() const;

private:
    Ref<OFForumThread> mThread;
    Ref<OFForumTopic> mTopic;
    Ref<UIButton> mSubscribeButton;
    bool mHideSubscribeAndReplyButtons = false;
    // The state the running (un)subscription was asked from.
    bool mSubscribing = false;
};
