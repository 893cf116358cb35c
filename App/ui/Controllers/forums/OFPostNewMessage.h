#pragma once
// The form for a new discussion in a topic (subject and body) or a reply to
// a thread (body only, the subject hidden). Empty fields are refused here
// with an "Incomplete" alert; once the server took the post the form pops,
// and a thread view below it reloads.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

#include "OFForumThread.h"
#include "OFForumTopic.h"

class UITextField;
class UITextView;
class UIView;

class OFPostNewMessage : public OFFormControllerHelper {
    NS_CLASS(OFPostNewMessage, OFFormControllerHelper)

    static OFPostNewMessage* postNewMessageInTopic(OFForumTopic* topic);
    static OFPostNewMessage* postNewMessageInThread(OFForumThread* thread, OFForumTopic* topic);

    OFForumTopic* topic() const { return mTopic; }
    void setTopic(OFForumTopic* topic) { mTopic = topic; }
    OFForumThread* thread() const { return mThread; }
    void setThread(OFForumThread* thread) { mThread = thread; }

    UIView* subjectView() const { return mSubjectView; }
    UIView* bodyView() const { return mBodyView; }
    UITextField* subjectField() const { return mSubjectField; }
    UITextView* bodyField() const { return mBodyField; }

    // Shows or hides the subject, giving its room to the body.
    void toggleSubjectView(bool show);

    std::string singularResourceName() override { return mThread ? "post" : "discussion"; }
    std::string getFormSubmissionUrl() override;
    void registerActionsNow() override {}
    void addHiddenParameters(OFISerializer* parameterStream) override;
    void onSubmitForm(NSObject* sender) override;
    void onFormSubmitted(NSObject* resources) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    Ref<OFForumTopic> mTopic;
    Ref<OFForumThread> mThread;
    Ref<UIView> mSubjectView;
    Ref<UIView> mBodyView;
    Ref<UITextField> mSubjectField;
    Ref<UITextView> mBodyField;
};
