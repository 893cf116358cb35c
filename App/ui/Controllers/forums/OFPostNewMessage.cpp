/*
 * Collects the text of a new discussion or a reply and sends it through the base form. Whether
 * mThread is set decides the mode everywhere: the URL, the parameters, the required fields, the
 * title and the first focus. The two factory methods set it before the form is shown. onSubmitForm
 * checks the fields and hands over to the base class, and onFormSubmitted then leaves the screen.
 */
#include "OFPostNewMessage.h"

#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFForumThread.h"
#include "OFForumThreadViewController.h"
#include "OFForumTopic.h"
#include "OFISerializer.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"

NS_IMPLEMENT_CLASS(OFPostNewMessage, OFFormControllerHelper,
    cls.field("subjectView", &OFPostNewMessage::mSubjectView);
    cls.field("bodyView", &OFPostNewMessage::mBodyView);
    cls.field("subjectField", &OFPostNewMessage::mSubjectField);
    cls.field("bodyField", &OFPostNewMessage::mBodyField);
)

namespace {
OFPostNewMessage* loadForm() {
    return dynamic_cast<OFPostNewMessage*>(OFControllerLoaderObjC::loader()->load("PostNewMessage"));
}
}  // namespace

OFPostNewMessage* OFPostNewMessage::postNewMessageInTopic(OFForumTopic* topic) {
    OFPostNewMessage* form = loadForm();
    if (!form) return nullptr;
    form->setTopic(topic);
    form->toggleSubjectView(true);
    return form;
}

OFPostNewMessage* OFPostNewMessage::postNewMessageInThread(OFForumThread* thread, OFForumTopic* topic) {
    OFPostNewMessage* form = loadForm();
    if (!form) return nullptr;
    // The topic is kept with a reply too, though the URL and parameters then come from the thread
    // alone.
    form->setTopic(topic);
    form->setThread(thread);
    form->toggleSubjectView(false);
    return form;
}

void OFPostNewMessage::toggleSubjectView(bool show) {
    // Returns when the subject is already in the wanted state; otherwise a repeated call would
    // move the body and change its height a second time.
    if (!mSubjectView || !mBodyView || mSubjectView->isHidden() == !show) return;
    const float subjectHeight = static_cast<float>(mSubjectView->frame().size.height);
    CGRect body = mBodyView->frame();
    mSubjectView->setHidden(!show);
    if (show) {
        body.origin.y = subjectHeight;
        // The body's bottom edge stays put. With a subject 45 high and a hidden-subject body at y
        // 5 and height 200, showing gives y 45 and height 160: both end at 205. Hiding adds the
        // same 40 back.
        body.size.height -= subjectHeight - 5;
    } else {
        body.origin.y = 5;
        body.size.height += subjectHeight - 5;
    }
    mBodyView->setFrame(body);
}

std::string OFPostNewMessage::getFormSubmissionUrl() {
    // A reply is posted under its discussion, a new discussion under its topic; without a topic
    // the id in the path is empty.
    if (mThread) return NSFormat("discussions/%@/posts.xml", mThread->resourceId());
    return NSFormat("topics/%@/discussions.xml", mTopic ? mTopic->resourceId() : std::string());
}

void OFPostNewMessage::addHiddenParameters(OFISerializer* writer) {
    const std::string body = mBodyField ? mBodyField->text() : std::string();
    // The key prefix follows the mode and matches singularResourceName: "post" for a reply,
    // "discussion" otherwise.
    if (mThread) {
        writer->ioNSStringToKey("post[body]", body);
        return;
    }
    writer->ioNSStringToKey("discussion[subject]", mSubjectField ? mSubjectField->text() : std::string());
    writer->ioNSStringToKey("discussion[body]", body);
}

void OFPostNewMessage::onSubmitForm(NSObject* sender) {
    const char* missing = nullptr;
    // The subject is checked first and only for a new discussion, so with both fields empty the
    // player is told about the subject. A missing field view counts as empty.
    if (!mThread && (!mSubjectField || mSubjectField->text().empty()))
        missing = "Please enter a subject and try again.";
    else if (!mBodyField || mBodyField->text().empty())
        missing = "Please enter a message body and try again.";
    if (missing) {
        UIAlertView::alertWithTitle("Incomplete", missing, nullptr, "Ok", {})->show();
        return;
    }
    OFFormControllerHelper::onSubmitForm(sender);
}

void OFPostNewMessage::onFormSubmitted(NSObject*) {
    UINavigationController* navigation = navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    // A reply goes back to its thread, which shows it; a new discussion goes
    // back to the thread list, which reloads because it asked to.
    if (stack.size() >= 2)
        if (auto* below = dynamic_cast<OFForumThreadViewController*>(stack[stack.size() - 2])) below->reloadDataFromServer();
    // The pop comes last, because the lookup above counts on this form still being on top of the
    // stack.
    navigation->popViewControllerAnimated(true);
}

void OFPostNewMessage::viewDidLoad() {
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::titled("Post", UIBarButtonItemStylePlain, this, sel("onSubmitForm:")));
    OFFormControllerHelper::viewDidLoad();
}

void OFPostNewMessage::viewDidAppear(bool animated) {
    // Title and focus are set on each appearance, from the mode the factory method chose.
    OFFormControllerHelper::viewDidAppear(animated);
    if (mThread) {
        setTitle("Reply");
        if (mBodyField) mBodyField->becomeFirstResponder();
    } else {
        setTitle("New Post");
        if (mSubjectField) mSubjectField->becomeFirstResponder();
    }
}
