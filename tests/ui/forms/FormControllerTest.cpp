// The form base against the loopback server: the typed values scoped under
// the resource and sent signed with the hidden parameters unscoped, one
// submission at a time with the overlay, Return moving from field to field,
// the server's field errors and transport errors in one alert, the XP path's
// answers, replies for a form already popped, and the scroll view kept above
// the keyboard on the phone but not on the large screen.
#include <regex>
#include <string>
#include <vector>

#include "../support/OrdinaryRefusals.h"
#include "FormFixture.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "OFDefaultTextField.h"
#include "OFFormControllerHelper.h"
#include "OFISerializer.h"
#include "OFInvocation.h"
#include "OFNotification.h"
#include "OFResourceRequest.h"
#include "UIView+VuzoVedev.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIScrollView.h"

namespace {
constexpr const char* kFormPath = "/forms/test.xml";
constexpr const char* kXpPath = "/xp/forms/test";

// Two fields tagged 1 and 2 mapped to "name" and "email" under "user", the
// second far down its scroll view, and a hidden parameter.
class TestFormController : public OFFormControllerHelper {
    NS_CLASS(TestFormController, OFFormControllerHelper)
public:
    void loadView() override {
        auto* root = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 280)); });
        root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        auto* scroll =
            NSMakeAutoreleased<UIScrollView>([](UIScrollView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 280)); });
        scroll->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->addSubview(scroll);
        for (int tag : {1, 2}) {
            auto* field = NSMakeAutoreleased<OFDefaultTextField>([&](OFDefaultTextField* f) {
                return f->initWithFrame(CGRectMake(20, tag == 1 ? 10 : 240, 300, 31));
            });
            field->setTag(tag);
            scroll->addSubview(field);
        }
        // A button whose tag names a registered action, and one whose tag names none.
        for (int tag : {5, 6}) {
            UIButton* button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
            button->setFrame(CGRectMake(340, tag == 5 ? 10 : 50, 100, 31));
            button->setTag(tag);
            button->addTarget(this, sel("onTriggerAction:"), UIControlEventTouchUpInside);
            scroll->addSubview(button);
        }
        setView(root);
    }
    void registerActionsNow() override {
        registerActionInvocation(OFInvocation::invocationForTarget(this, sel("_tagFiveTapped")), 5);
    }
    void _tagFiveTapped() { ++tagFiveTaps; }
    void populateViewDataMap(NSMutableDictionary* map) override {
        map->setObject(NSString::stringWithString("name"), "1");
        map->setObject(NSString::stringWithString("email"), "2");
    }
    void addHiddenParameters(OFISerializer* writer) override { writer->ioNSStringToKey("source", "intro"); }
    bool usesXP() override { return xp; }
    OFResourceRequest* getResourceRequest() override {
        NSMutableDictionary* body = NSMutableDictionary::dictionary();
        body->setObject(NSString::stringWithString(field(1)->text()), "name");
        OFResourceRequest* request = OFResourceRequest::postRequestWithPath(kXpPath, body);
        request->setRequiresUserSession(false);
        return request;
    }
    std::string getFormSubmissionUrl() override { return "forms/test.xml"; }
    std::string singularResourceName() override { return "user"; }
    void onFormSubmitted(NSObject* resources) override {
        ++submitted;
        lastResources = resources;
    }
    UITextField* field(int tag) { return static_cast<UITextField*>(OFFindViewByTag(view(), tag)); }

    bool xp = false;
    int submitted = 0;
    int tagFiveTaps = 0;
    Ref<NSObject> lastResources;
};

// A form that answers none of the required questions.
class BareFormController : public OFFormControllerHelper {
    NS_CLASS(BareFormController, OFFormControllerHelper)
};

SocialTestServer::Reply xml(int status, const std::string& body) { return SocialTestServer::Reply(status, body); }
SocialTestServer::Reply formJson(int status, const std::string& body) {
    return SocialTestServer::Reply(status, body, "application/json; charset=utf-8");
}

NS_IMPLEMENT_CLASS(TestFormController, OFFormControllerHelper,
    cls.method("_tagFiveTapped", &TestFormController::_tagFiveTapped);
)
NS_IMPLEMENT_CLASS(BareFormController, OFFormControllerHelper)

class FormController : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        answer(xml(200, "<user id=\"77\"/>"));
    }
    void answer(SocialTestServer::Reply reply) {
        server_->route("POST", kFormPath, [reply](const auto&, const auto&) { return reply; });
        server_->route("POST", kXpPath, [reply](const auto&, const auto&) { return reply; });
    }
    TestFormController* open() {
        form_ = NSMakeAutoreleased<TestFormController>([](TestFormController* c) { return c->init(); });
        show(form_);
        settle();
        return form_;
    }
    void type(int tag, const std::string& text) {
        form_->field(tag)->becomeFirstResponder();
        driver_->typeText(text);
    }
    // The form path's answer waits until the test lets it go: the server logs a request only
    // as it answers, so a test that must act while the request runs waits for it held.
    void holdReply(SocialTestServer::Reply reply) {
        answer(std::move(reply));
        SocialTestServer::Fault hold;
        hold.hold = true;
        server_->setFault(kFormPath, hold);
    }
    bool replyHeld() {
        return waitUntil([&] { return server_->heldCount(kFormPath) == 1; });
    }
    // Until the form is idle again.
    bool answered() {
        return waitUntil([&] { return !form_->isSubmitting(); });
    }
    // The form's own alerts on the screen.
    static std::vector<UIAlertView*> formAlerts() {
        std::vector<UIAlertView*> out;
        for (UIAlertView* alert : UIAlertView::visibleAlerts())
            if (alert->title() == "Oops! There was a problem:") out.push_back(alert);
        return out;
    }
    static void dismissAlerts() {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    }
    Ref<TestFormController> form_;
};

// The mapped fields go under "user[...]", the hidden parameter unscoped, the
// request signed; a second tap while it runs sends nothing; the overlay and
// the "Submitting" notice show while it runs, and the form hears of success once.
TEST_F(FormController, SendsTheFieldsScopedOnceWithTheOverlayWhileItRuns) {
    NSAutoreleasePool pool;
    open();
    type(1, "Ann & Bo");
    type(2, "ann@bird.example");
    holdReply(xml(200, "<user id=\"77\"/>"));
    OFNotification::sharedInstance()->clearShownTexts();
    form_->onSubmitForm(nullptr);
    form_->onSubmitForm(nullptr);
    EXPECT_FALSE(form_->field(2)->isFirstResponder()) << "the keyboard goes when the form is sent";
    auto* nav = static_cast<OFNavigationController*>(nav_.get());
    EXPECT_TRUE(nav->loadingController());
    ASSERT_TRUE(replyHeld());
    driver_->advance(UITestDriver::kFrame);
    EXPECT_TRUE(nav->loadingController()) << "the overlay stays while the request runs";
    server_->releaseHeld(kFormPath);
    ASSERT_TRUE(answered());
    const auto texts = OFNotification::sharedInstance()->shownTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Submitting"), texts.end());
    settle();
    const auto sent = server_->requestsTo(kFormPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].verified) << sent[0].refusal;
    EXPECT_EQ(sent[0].param("user[name]"), "Ann & Bo");
    EXPECT_EQ(sent[0].param("user[email]"), "ann@bird.example");
    EXPECT_EQ(sent[0].param("source"), "intro");
    EXPECT_FALSE(sent[0].hasParam("user[source]"));
    EXPECT_EQ(form_->submitted, 1);
    EXPECT_EQ(form_->lastResources.get(), nullptr) << "the signed path hands no result";
    EXPECT_FALSE(nav->loadingController());
    EXPECT_TRUE(formAlerts().empty());
}

// Field 1 says Next, the last field the form's key; Return in field 1 moves
// to field 2 and Return in the last field sends the form.
TEST_F(FormController, ReturnMovesToTheNextFieldAndSubmitsFromTheLast) {
    NSAutoreleasePool pool;
    open();
    EXPECT_EQ(form_->field(1)->returnKeyType(), UIReturnKeyNext);
    EXPECT_EQ(form_->field(2)->returnKeyType(), UIReturnKeySend);
    EXPECT_EQ(form_->field(1)->delegate(), form_.get());
    type(1, "Ann");
    driver_->pressReturn();
    EXPECT_TRUE(form_->field(2)->isFirstResponder());
    EXPECT_EQ(form_->activeTextField(), form_->field(2));
    EXPECT_TRUE(server_->requestsTo(kFormPath).empty());
    driver_->typeText("ann@bird.example");
    driver_->pressReturn();
    ASSERT_TRUE(waitUntil([&] { return server_->requestsTo(kFormPath).size() == 1; }));
    ASSERT_TRUE(answered());
    EXPECT_EQ(server_->requestsTo(kFormPath)[0].param("user[email]"), "ann@bird.example");
}

// Every failure of the signed path ends in one alert, the form's own; the typed text stays
// and the form can be sent again.
TEST_F(FormController, ServerFieldErrorsAndTransportErrorsBecomeOneAlert) {
    NSAutoreleasePool pool;
    struct Case {
        const char* what;
        SocialTestServer::Reply reply;
        bool drop;
        std::string message;  // a regular expression
        bool retry;           // the alert offers another try
    };
    const std::vector<Case> cases = {
        {"a base line then a field line",
         xml(422, "<errors><error field=\"base\" reason=\"REASON\"/><error field=\"name\" reason=\"REASON\"/></errors>"),
         false, "REASON\n- name: REASON\n", false},
        {"entities decoded twice",
         xml(422, "<errors><error field=\"email\" reason=\"Tom &amp; Jerry &amp;lt;b&amp;gt;\"/></errors>"), false,
         "- email: Tom & Jerry <b>\n", false},
        // The codes of the two below go to the log, never to the player.
        {"a status without reasons asks for another try", xml(500, "<<oops"), false,
         "Please try your request again in a few moments\\.", true},
        {"a dropped connection says the server cannot be reached", xml(200, ""), true,
         "Can't reach the server\\. Check your connection and try again\\.", true},
    };
    open();
    type(1, "Ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer(c.reply);
        server_->clearFaults();
        if (c.drop) {
            SocialTestServer::Fault drop;
            drop.dropConnection = true;
            server_->setFault(kFormPath, drop);
        }
        server_->clearLog();
        form_->onSubmitForm(nullptr);
        ASSERT_TRUE(answered());
        settle();
        // The form's alert alone: the request layer adds no "Error" of its own.
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u) << UIAlertView::visibleAlerts().back()->title();
        const auto alerts = formAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_TRUE(std::regex_match(alerts[0]->message(), std::regex(c.message))) << alerts[0]->message();
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "Ok");
        EXPECT_EQ(alerts[0]->numberOfButtons(), c.retry ? 2 : 1);
        if (c.retry) {
            EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "Try Again");
        }
        dismissAlerts();
        EXPECT_FALSE(static_cast<OFNavigationController*>(nav_.get())->loadingController());
        EXPECT_EQ(form_->field(1)->text(), "Ann");
        EXPECT_EQ(form_->submitted, 0);
    }
    server_->clearFaults();
    answer(xml(200, "<user/>"));
    form_->onSubmitForm(nullptr);
    ASSERT_TRUE(answered());
    EXPECT_EQ(form_->submitted, 1);
}

// "Try Again" on a failure that refused nothing the player typed sends the
// same form again; once the server answers it goes through.
TEST_F(FormController, TryAgainSendsTheFormAgain) {
    NSAutoreleasePool pool;
    open();
    type(1, "Ann");
    SocialTestServer::Fault drop;
    drop.dropConnection = true;
    server_->setFault(kFormPath, drop);
    form_->onSubmitForm(nullptr);
    ASSERT_TRUE(answered());
    settle();
    auto alerts = formAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    server_->clearFaults();
    server_->clearLog();
    alerts[0]->dismissWithClickedButtonIndex(1, false);
    ASSERT_TRUE(waitUntil([&] { return server_->requestsTo(kFormPath).size() == 1; }));
    ASSERT_TRUE(answered());
    settle();
    EXPECT_EQ(server_->requestsTo(kFormPath)[0].param("user[name]"), "Ann");
    EXPECT_EQ(form_->submitted, 1);
    EXPECT_TRUE(formAlerts().empty());
}

// Every ordinary refusal of the signed path, as a status or a dropped
// connection, is one alert on the screen: the form's.
TEST_F(FormController, EveryOrdinaryRefusalIsOneAlert) {
    NSAutoreleasePool pool;
    open();
    type(1, "Ann");
    answer(xml(200, "<user/>"));
    for (const RefusalCase& c : ordinaryRefusals()) {
        SCOPED_TRACE(c.what);
        server_->clearFaults();
        server_->setFault(kFormPath, c.fault);
        form_->onSubmitForm(nullptr);
        ASSERT_TRUE(answered());
        settle();
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u) << UIAlertView::visibleAlerts().back()->title();
        EXPECT_EQ(formAlerts().size(), 1u);
        dismissAlerts();
        EXPECT_EQ(form_->submitted, 0);
    }
    server_->clearFaults();
}

// What concerns the whole client rather than this form (maintenance, an
// upgrade, a player no longer authorised) still gets the request layer's word
// (here, outside the dashboard, its alert) beside the form's own.
TEST_F(FormController, MaintenanceUpgradeAndNotAuthorisedStillGetTheRequestLayersWord) {
    NSAutoreleasePool pool;
    struct Case {
        const char* what;
        SocialTestServer::Reply reply;
        std::string layerMessage;
    };
    const std::vector<Case> cases = {
        {"maintenance", SocialTestServer::Reply(450, "<html><body>Back at noon</body></html>", "text/html"),
         "The server is down for maintenance. Please try again later."},
        {"an upgrade", xml(426, "<error_message>Please update %@.</error_message>"),
         "Please update " + VuzoVedev::applicationDisplayName() + "."},
        {"not authorised", xml(401, "<errors/>"), "An unknown error has occurred. Please try again."},
    };
    open();
    type(1, "Ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer(c.reply);
        form_->onSubmitForm(nullptr);
        ASSERT_TRUE(answered());
        settle();
        std::vector<std::string> layer;
        for (UIAlertView* alert : UIAlertView::visibleAlerts())
            if (alert->title() != "Oops! There was a problem:") layer.push_back(alert->message());
        EXPECT_EQ(layer, std::vector<std::string>{c.layerMessage});
        EXPECT_EQ(formAlerts().size(), 1u);
        dismissAlerts();
        EXPECT_EQ(form_->submitted, 0);
    }
}

// The XP path: a good status hands the resources; any other the server's
// exception message, or a fixed text when the reply names none.
TEST_F(FormController, TheXPPathHandsResourcesOrTheServersMessage) {
    NSAutoreleasePool pool;
    open();
    form_->xp = true;
    type(1, "Ann");
    struct Case {
        const char* what;
        SocialTestServer::Reply reply;
        std::string alert;  // "" : no alert, the form hears of success
    };
    const std::vector<Case> cases = {
        {"422 without an exception", formJson(422, "{\"errors\":[\"name\"]}"), "Server sent unknown error message"},
        {"422 with an exception", formJson(422, "{\"exception\":{\"class\":\"Invalid\",\"message\":\"Name taken\"}}"),
         "Name taken"},
        {"201", formJson(201, "{\"user\":{\"name\":\"Ann\"}}"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer(c.reply);
        server_->clearLog();
        form_->onSubmitForm(nullptr);
        ASSERT_TRUE(answered());
        settle();
        const auto sent = server_->requestsTo(kXpPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].verified) << sent[0].refusal;
        EXPECT_EQ(sent[0].param("name"), "Ann");
        const auto alerts = formAlerts();
        if (c.alert.empty()) {
            EXPECT_TRUE(alerts.empty());
            EXPECT_EQ(form_->submitted, 1);
            EXPECT_TRUE(form_->lastResources);
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->message(), c.alert);
            dismissAlerts();
        }
    }
}

// A reply that comes after the form left its stack reaches nobody.
TEST_F(FormController, RepliesForAFormAlreadyPoppedDoNotReachIt) {
    NSAutoreleasePool pool;
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a failure" : "a success");
        Ref<UIViewController> root = NSMakeAutoreleased<UIViewController>([](UIViewController* c) { return c->init(); });
        show(root);
        form_ = NSMakeAutoreleased<TestFormController>([](TestFormController* c) { return c->init(); });
        nav_->pushViewController(form_, false);
        settle();
        holdReply(failing ? xml(422, "<errors><error field=\"base\" reason=\"No\"/></errors>")
                                      : xml(200, "<user/>"));
        form_->onSubmitForm(nullptr);
        ASSERT_TRUE(replyHeld());
        nav_->popViewControllerAnimated(false);
        server_->releaseHeld(kFormPath);
        ASSERT_TRUE(answered());
        settle();
        EXPECT_EQ(form_->submitted, 0);
        EXPECT_TRUE(formAlerts().empty());
        dismissAlerts();
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
}

// A control's tap runs the action registered for its tag, and nothing for a tag without one.
TEST_F(FormController, ControlsRunTheActionRegisteredForTheirTag) {
    NSAutoreleasePool pool;
    open();
    driver_->tap(OFFindViewByTag(form_->view(), 5));
    driver_->tap(OFFindViewByTag(form_->view(), 6));
    driver_->runReady();
    EXPECT_EQ(form_->tagFiveTaps, 1);
    EXPECT_TRUE(server_->requestsTo(kFormPath).empty()) << "a tag action is not a submission";
}

TEST_F(FormController, AFormWithoutItsRequiredAnswersAsserts) {
    NSAutoreleasePool pool;
    Ref<BareFormController> bare = NSMakeAutoreleased<BareFormController>([](BareFormController* c) { return c->init(); });
    for (const char* selector : {"singularResourceName", "getFormSubmissionUrl", "onFormSubmitted:"}) {
        try {
            if (std::string(selector) == "singularResourceName") bare->singularResourceName();
            else if (std::string(selector) == "getFormSubmissionUrl") bare->getFormSubmissionUrl();
            else bare->onFormSubmitted(nullptr);
            ADD_FAILURE() << selector << " did not assert";
        } catch (const NSException& e) {
            EXPECT_EQ(e.reason(), std::string("Controller 'BareFormController' forgot to override '") + selector + "'");
        }
    }
}

// On the landscape phone the scroll view ends where the keyboard begins
// while it is up, with the edited field in sight, and gets its height back
// when it goes; on the large screen nothing moves.
class FormKeyboard : public FormController, public ::testing::WithParamInterface<const char*> {
protected:
    std::string profile() const override { return GetParam(); }
};

TEST_P(FormKeyboard, TheScrollViewMakesRoomForTheKeyboardOnThePhoneOnly) {
    NSAutoreleasePool pool;
    const bool large = profile() == "ipad";
    open();
    UIScrollView* scroll = form_->scrollContainerView();
    ASSERT_TRUE(scroll);
    const CGRect before = scroll->frame();
    type(2, "ann@bird.example");
    settle();
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_TRUE(form_->isKeyboardShown());
    const float dashboardHeight = dashboard_->bounds().size.height;
    const float keyboardTop = dashboardHeight - UIKeyboard::sizeForOrientation(3).height;
    const CGRect visible = scroll->convertRectToView(scroll->bounds(), dashboard_);
    const CGRect field = form_->field(2)->convertRectToView(form_->field(2)->bounds(), dashboard_);
    if (large) {
        EXPECT_EQ(scroll->frame().size.height, before.size.height);
        EXPECT_EQ(scroll->contentOffset().y, 0);
    } else {
        EXPECT_FLOAT_EQ(visible.origin.y + visible.size.height, keyboardTop);
        EXPECT_LT(scroll->frame().size.height, before.size.height);
        EXPECT_GE(field.origin.y, visible.origin.y);
        EXPECT_LE(field.origin.y + field.size.height, keyboardTop);
    }
    form_->field(2)->resignFirstResponder();
    settle();
    EXPECT_FALSE(form_->isKeyboardShown());
    EXPECT_EQ(scroll->frame().size.height, before.size.height);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FormKeyboard, ::testing::Values("iphone", "ipad"));

}  // namespace
