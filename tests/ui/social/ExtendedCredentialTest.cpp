// The Twitter password form the social post asks for posting permission,
// on the dashboard the game opens, against the loopback server: shown
// modally, success and cancel answer 0.35 s after it goes, a refused
// password at once with the form left up, and a closed dashboard still
// answers.
#include <string>
#include <vector>

#include "../people/PeopleFixture.h"
#include "Foundation/NSRunLoop.h"
#include "OFInvocation.h"
#include "OFRootController.h"
#include "OFTwitterExtendedCredentialController.h"
#include "SocialTestServerAccountRoutes.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITextField.h"
#include "UIView+VuzoVedev.h"

namespace {
// The three answers, each with the manual clock's time it came at.
class CredentialAnswers : public NSObject {
    NS_CLASS(CredentialAnswers, NSObject)
public:
    void succeeded() { heard.emplace_back("success", now()); }
    void failed() { heard.emplace_back("failure", now()); }
    void cancelled() { heard.emplace_back("cancel", now()); }
    double now() const { return clock ? clock->now() : 0; }
    std::vector<std::pair<std::string, double>> heard;
    NSManualMonotonicClock* clock = nullptr;
};
}  // namespace
NS_IMPLEMENT_CLASS(CredentialAnswers, NSObject,
    cls.method("succeeded", &CredentialAnswers::succeeded);
    cls.method("failed", &CredentialAnswers::failed);
    cls.method("cancelled", &CredentialAnswers::cancelled);
)

class ExtendedCredentials : public ::testing::Test {
protected:
    void SetUp() override {
        s_ = std::make_unique<PeopleOnDashboard>("iphone");
        ASSERT_TRUE(s_->game->ok());
        accounts_ = installAccountRoutes(s_->server);
        accounts_->addCredential({"twitter", "robinbird", "tweet", "77"});
        answers_ = NSCreate<CredentialAnswers>();
        answers_->clock = &s_->driver().clock();
        s_->openDashboard();
    }
    void TearDown() override {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        s_.reset();
    }

    UITestDriver& driver() { return s_->driver(); }
    UIViewController* root() const { return VuzoVedev::getRootController(); }
    OFTwitterExtendedCredentialController* shownTwitterForm() const {
        auto* nav = root() ? dynamic_cast<UINavigationController*>(root()->modalViewController()) : nullptr;
        return nav ? dynamic_cast<OFTwitterExtendedCredentialController*>(nav->topViewController()) : nullptr;
    }
    // The run loop's ready work only, until `done`: the manual clock stands still.
    template <class F>
    bool withoutTimePassing(F done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver().runReady();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The Twitter form asked for the credential and shown over the dashboard.
    OFTwitterExtendedCredentialController* askTwitter() {
        auto* form = dynamic_cast<OFTwitterExtendedCredentialController*>(
            OFControllerLoaderObjC::loader()->load("TwitterExtendedCredential"));
        if (!form) return nullptr;
        twitter_ = form;
        form->getExtendedCredentials(OFInvocation::invocationForTarget(answers_, sel("succeeded")),
                                     OFInvocation::invocationForTarget(answers_, sel("failed")),
                                     OFInvocation::invocationForTarget(answers_, sel("cancelled")));
        driver().settle(2);
        return form;
    }
    void typePassword(OFTwitterExtendedCredentialController* form, const std::string& password) {
        auto* field = static_cast<UITextField*>(OFFindViewByTag(form->view(), 1));
        ASSERT_NE(field, nullptr);
        field->becomeFirstResponder();
        driver().typeText(password);
    }
    std::vector<std::string> heardNames() const {
        std::vector<std::string> out;
        for (const auto& [name, at] : answers_->heard) out.push_back(name);
        return out;
    }
    std::unique_ptr<PeopleOnDashboard> s_;
    std::shared_ptr<AccountRoutes> accounts_;
    Ref<CredentialAnswers> answers_;
    Ref<OFTwitterExtendedCredentialController> twitter_;
};

// The password form over the dashboard; the server takes the right password:
// the form goes first and success comes 0.35 s later.
TEST_F(ExtendedCredentials, TwitterSuccessDismissesTheFormThenAnswersAfterItsSlide) {
    OFTwitterExtendedCredentialController* form = askTwitter();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(shownTwitterForm(), form) << driver().dump();
    EXPECT_EQ(form->title(), "Settings");
    UIBarButtonItem* cancel = form->navigationItem()->leftBarButtonItem();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->systemItem(), UIBarButtonSystemItemCancel);
    typePassword(form, "tweet");
    form->onSubmitForm(nullptr);
    ASSERT_TRUE(withoutTimePassing([&] { return !form->isSubmitting(); }));
    const double answered = driver().clock().now();
    const auto sent = s_->server.requestsTo("/extended_credentials.xml");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("credential[password]"), "tweet");
    EXPECT_EQ(sent[0].param("credential_type"), "twitter");
    EXPECT_TRUE(sent[0].hasParam("oauth_token"));
    EXPECT_TRUE(answers_->heard.empty()) << "the form goes first";
    driver().advance(0.3);
    EXPECT_TRUE(answers_->heard.empty());
    driver().advance(0.1);
    ASSERT_EQ(heardNames(), std::vector<std::string>{"success"});
    driver().settle(2);
    EXPECT_EQ(shownTwitterForm(), nullptr) << "dismissed";
    EXPECT_NEAR(answers_->heard[0].second - answered, OFTwitterExtendedCredentialController::kAnswerDelay,
                UITestDriver::kFrame);
    bool stored = false;
    for (const auto& c : accounts_->credentials()) stored |= c.type == "twitter" && c.extended;
    EXPECT_TRUE(stored);
}

// Cancel closes the form and, 0.35 s later, answers cancel alone; a refused
// password answers failure at once and leaves the form up for another try.
TEST_F(ExtendedCredentials, TwitterCancelAnswersLaterAndAFailureAtOnceWithTheFormLeftUp) {
    {
        OFTwitterExtendedCredentialController* form = askTwitter();
        ASSERT_NE(form, nullptr);
        typePassword(form, "wrong");
        form->onSubmitForm(nullptr);
        ASSERT_TRUE(withoutTimePassing([&] { return !form->isSubmitting(); }));
        EXPECT_EQ(heardNames(), std::vector<std::string>{"failure"});
        bool alerted = false;
        for (UIAlertView* a : UIAlertView::visibleAlerts()) alerted |= a->title() == "Oops! There was a problem:";
        EXPECT_TRUE(alerted);
        driver().advance(0.5);
        EXPECT_EQ(shownTwitterForm(), form) << "the form stays for another try";
        EXPECT_EQ(heardNames(), std::vector<std::string>{"failure"});
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);

        answers_->heard.clear();
        UIBarButtonItem* cancel = form->navigationItem()->leftBarButtonItem();
        ASSERT_NE(cancel, nullptr);
        const double pressed = driver().clock().now();
        cancel->target()->performSelector(cancel->action());
        driver().advance(0.3);
        EXPECT_TRUE(answers_->heard.empty());
        driver().advance(0.1);
        ASSERT_EQ(heardNames(), std::vector<std::string>{"cancel"});
        EXPECT_NEAR(answers_->heard[0].second - pressed, OFTwitterExtendedCredentialController::kAnswerDelay,
                    UITestDriver::kFrame);
        driver().settle(2);
        EXPECT_EQ(shownTwitterForm(), nullptr);
        EXPECT_EQ(s_->server.requestsTo("/extended_credentials.xml").size(), 1u);
    }
}

// With the dashboard closed there is nowhere to ask: the caller still hears
// failure, once it has finished asking.
TEST_F(ExtendedCredentials, TwitterWithTheDashboardClosedAnswersFailureOnTheNextTurn) {
    s_->game->close();
    ASSERT_EQ(root(), nullptr);
    auto* form = dynamic_cast<OFTwitterExtendedCredentialController*>(
        OFControllerLoaderObjC::loader()->load("TwitterExtendedCredential"));
    ASSERT_NE(form, nullptr);
    form->getExtendedCredentials(OFInvocation::invocationForTarget(answers_, sel("succeeded")),
                                 OFInvocation::invocationForTarget(answers_, sel("failed")),
                                 OFInvocation::invocationForTarget(answers_, sel("cancelled")));
    EXPECT_TRUE(answers_->heard.empty()) << "not inside the call";
    driver().runReady();
    EXPECT_EQ(heardNames(), std::vector<std::string>{"failure"});
    EXPECT_FALSE(VuzoVedev::isDashboardHubOpen());
}
