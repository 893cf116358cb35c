// The web UI's page stack, slides, dialogs, settings, server answers and bar
// button, with the page application of the bundle in the real engine.
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "OFJavaScriptLiteral.h"
#include "OFJsonCoder.h"
#include "OFWebUIChoiceDelegate.h"
#include "OFWebUIController.h"
#include "OFWebUILoadingView.h"
#include "OFWebUINavigationItem.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationItem.h"
#include "WebUIFixture.h"

namespace {

// Unlike the fixture of the controller tests, this one opens its controller at once, from a path
// alone, and leaves waiting for the page to home().
struct Pages : WebUIFixture {
    Ref<OFWebUIController> ui;
    explicit Pages(const char* profile = "iphone") : WebUIFixture(profile) {
        // Done before the controller exists, so that it does not start from a defaults object an
        // earlier test was using.
        NSUserDefaults::resetStandardUserDefaults();
        ui = Ref<OFWebUIController>::adopt(
            NSMake<OFWebUIController>([](OFWebUIController* c) { return c->initWithPath("home"); }));
        ui->view()->setFrame(window->bounds());
        window->addSubview(ui->view());
    }
    ~Pages() {
        // The view leaves the window and the controller is released before the base destructor
        // clears and releases that window.
        ui->view()->removeFromSuperview();
        ui = nullptr;
    }
    std::string eval(const std::string& script) { return ui->webView()->stringByEvaluatingJavaScriptFromString(script); }
    size_t barItems() const { return ui->navBar()->items().size(); }
    // The page shows its home, the bar one item, the page fully in view.
    bool home() {
        // The page's own stack, the native bar and the slide settle at different moments, so all
        // three are awaited together; checking one could catch a page still in motion.
        return spinUntil([&] { return eval("OF.pages.length") == "1" && barItems() == 1 && ui->pageFullyShown(); });
    }
    // Gives "type/subtype" of the transition now on the view's layer, or empty text when none is
    // there.
    std::string transitionSubtype() {
        auto* t = dynamic_cast<CATransition*>(ui->view()->layer()->animationForKey(kCATransition));
        return t ? t->type() + "/" + t->subtype() : "";
    }
};

class WebUIPageStack : public testing::Test {
protected:
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

TEST_F(WebUIPageStack, PushSlidesFromTheRightKeepingThePictureAndPopSlidesItBack) {
    Pages p;
    ASSERT_TRUE(p.home());
    p.eval("OF.push('settings', 'Settings')");
    ASSERT_TRUE(p.spinUntil([&] { return p.barItems() == 2; }));
    // The item now underneath keeps a picture of the page being left. The push shows that picture
    // while the new page loads, and the later pop shows it again.
    auto* below = dynamic_cast<OFWebUINavigationItem*>(p.ui->navBar()->items()[0]);
    ASSERT_NE(below, nullptr);
    ASSERT_NE(below->image(), nullptr);
    EXPECT_EQ(p.ui->transitionImage()->image(), below->image());
    ASSERT_TRUE(p.spinUntil([&] { return p.eval("OF.pages.length") == "2" && p.ui->pageFullyShown(); }));
    EXPECT_EQ(p.ui->navBar()->topItem()->title(), "Settings");

    // A back tap while the slide still hides the page is refused, the page not told.
    p.ui->webView()->setAlpha(0);
    EXPECT_EQ(p.ui->navBar()->popNavigationItemAnimated(true), nullptr);
    EXPECT_EQ(p.eval("OF.pages.length"), "2");
    p.ui->webView()->setAlpha(1);

    // A back tap asks the page, which goes back; the kept picture slides in.
    EXPECT_EQ(p.ui->navBar()->popNavigationItemAnimated(true), nullptr);
    ASSERT_TRUE(p.spinUntil([&] { return p.barItems() == 1; }));
    // `below` stays valid because it is the item that remains on the bar after the pop.
    EXPECT_EQ(p.ui->destinationImage()->image(), below->image());
    ASSERT_TRUE(p.home());
    // Once the page is in view again, the picture that stood in for it must not cover it.
    EXPECT_TRUE(p.ui->destinationImage()->isHidden());
}

TEST_F(WebUIPageStack, SlidesComeFromTheirSides) {
    Pages p;
    ASSERT_TRUE(p.home());
    // Pushed by hand without telling the page, so that the slides have two bar items to work with.
    p.ui->navBar()->pushNavigationItem(
        NSMakeAutoreleased<OFWebUINavigationItem>([](OFWebUINavigationItem* i) { return i->initWithTitle("b"); }), false);
    // The slides are called directly and checked with no loop turned in between, so the transition
    // is read before it can finish.
    p.ui->animatePush();
    EXPECT_EQ(p.transitionSubtype(), std::string(kCATransitionPush) + "/" + kCATransitionFromRight);
    // The two directions hide the page differently: a push makes it transparent, while a pop hides
    // it and shows the kept picture in its place.
    EXPECT_EQ(p.ui->webView()->alpha(), 0);
    p.ui->animatePop();
    EXPECT_EQ(p.transitionSubtype(), std::string(kCATransitionPush) + "/" + kCATransitionFromLeft);
    EXPECT_TRUE(p.ui->webView()->isHidden());
    EXPECT_FALSE(p.ui->destinationImage()->isHidden());
}

TEST_F(WebUIPageStack, BarItemsFollowThePageCount) {
    Pages p;
    ASSERT_TRUE(p.home());
    const struct {
        int pages;
        size_t itemsBefore;
    } cases[] = {{3, 1}, {1, 3}};
    // The first row has three pages and one bar item, so two items are added; the second has one
    // page and three items, so two are removed.
    for (const auto& c : cases) {
        NSAutoreleasePool pool;
        std::vector<UINavigationItem*> items;
        for (size_t i = 0; i < c.itemsBefore; ++i)
            items.push_back(NSMakeAutoreleased<OFWebUINavigationItem>(
                [&](OFWebUINavigationItem* it) { return it->initWithTitle("item" + std::to_string(i)); }));
        p.ui->navBar()->setItems(items, false);
        // Sets just the length of the page's stack, with empty entries, as the count is what the
        // bar is matched against.
        p.eval("OF.pages.length = 0; for (var i = 0; i < " + std::to_string(c.pages) + "; ++i) OF.pages.push({});");
        // Called directly instead of through the queue, so the bar can be checked on the next line
        // without waiting.
        p.ui->actionContentLoaded(OFJsonCoder::decodeJson("{\"title\": \"Top\"}"));
        const auto after = p.ui->navBar()->items();
        ASSERT_EQ(after.size(), static_cast<size_t>(c.pages));
        EXPECT_EQ(after.back()->title(), "Top");
        // Untitled items go in below; removed ones come off the bottom.
        if (c.itemsBefore < static_cast<size_t>(c.pages)) EXPECT_EQ(after.front()->title(), "");
        else EXPECT_EQ(after.back(), items.back());
    }
}

TEST_F(WebUIPageStack, TitleImageIsTakenForTheScreensDensity) {
    // The same picture is 320 points wide on both screens: 320 pixels at scale 1, and 640 pixels
    // at scale 2, as 640 / 2 = 320.
    for (const auto& [profile, pixels] : {std::pair<const char*, size_t>{"iphone", 320}, {"iphone-retina", 640}}) {
        Pages p(profile);
        ASSERT_TRUE(p.home()) << profile;
        auto* view = dynamic_cast<UIImageView*>(p.ui->navBar()->topItem()->titleView());
        ASSERT_NE(view, nullptr) << profile;
        ASSERT_NE(view->image(), nullptr);
        EXPECT_EQ(CGImageGetWidth(view->image()->CGImage()), pixels) << profile;
        EXPECT_EQ(view->image()->size().width, 320) << profile;
        // The image takes the title's place, so the text is left empty.
        EXPECT_EQ(p.ui->navBar()->topItem()->title(), "");
    }
    const std::pair<const char*, const char*> paths[] = {
        {"a/b?x=1", "a/b.json"}, {"a/b.json", "a/b.json"}, {"home", "home.json"}, {"a.json?x=1", "a.json"}};
    // The query is dropped and ".json" is added where it is missing: "a/b?x=1" gives "a/b.json",
    // while "a.json?x=1" gives "a.json" and not a doubled ending.
    for (const auto& [in, out] : paths) EXPECT_EQ(OFWebUIController::jsonifyPath(in), out);
}

TEST_F(WebUIPageStack, ChoiceSheetCallsTheChosenCallbackAndASystemCancelWithoutCancelNothing) {
    Pages p;
    ASSERT_TRUE(p.home());
    // Callbacks are given to the client as names of global functions, so they are made on window;
    // each one records its own name in `chosen`.
    p.eval("window.chosen = []; window.pick = function (n) { return function () { chosen.push(n); }; };"
           "window.one = pick('one'); window.three = pick('three');");
    p.eval("OF.action.send('choose', {title: 'Pick', options: [{title: 'One', callback: 'one'}, {title: 'Two'},"
           "{title: 'Three', callback: 'three', cancel: true}]})");
    ASSERT_TRUE(p.spinUntil([] { return !UIActionSheet::visibleSheets().empty(); }));
    UIActionSheet* sheet = UIActionSheet::visibleSheets().back();
    // Counted from zero in the order of the options, so the cancelling "Three" is 2. Being the
    // cancel button does not cost it its callback, as the answer below shows.
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    ASSERT_TRUE(p.driver.answerActionSheet("Three"));
    EXPECT_EQ(p.eval("chosen.join(',')"), "three");

    // Without a cancel option a system cancel (-1) chooses nothing.
    OFWebUIChoiceDelegate* delegate = OFWebUIChoiceDelegate::delegateWithNav(p.ui, {"one", ""});
    UIActionSheet* plain = UIActionSheet::sheetWithTitle("t", delegate, "", "", {"One", "Two"});
    delegate->actionSheetClickedButtonAtIndex(plain, -1);
    EXPECT_EQ(p.eval("chosen.join(',')"), "three");
}

TEST_F(WebUIPageStack, SettingsComeBackAsJSONValuesOnlyAndServerAnswersOnlyAsObjects) {
    Pages p;
    ASSERT_TRUE(p.home());
    // Null is recorded separately because typeof null is "object". `abc` and `ran` are traps: if
    // stored text were run as script, the word would come back or the counter would change.
    p.eval("window.got = []; window.keep = function (v) { got.push(v === null ? 'null' : typeof v + ' ' + JSON.stringify(v)); };"
           "window.abc = 'the word abc'; window.ran = 0;");
    p.eval("OF.action.send('readSetting', {key: 'k', callback: 'keep'})");
    ASSERT_TRUE(p.spinUntil([&] { return p.eval("got.length") == "1"; }));
    EXPECT_EQ(p.eval("got.join('|')"), "null");
    // A setting is stored as one JSON value, written compactly, and read back
    // as that value; text that is not one is refused, and never runs.
    const struct {
        const char* value;   // what the page writes
        const char* stored;  // what the defaults then hold ("": nothing)
        const char* read;    // what the page reads back
    } writes[] = {
        {"abc", "", "null"},
        {"1; window.ran = 1", "", "null"},
        {"{\"a\": 1} + (window.ran = 2)", "", "null"},
        {" {\"a\": [1, \"x</script>\"], \"b\": true} ", "{\"a\":[1,\"x<\\/script>\"],\"b\":true}",
         "object {\"a\":[1,\"x</script>\"],\"b\":true}"},
        {"\"text\"", "\"text\"", "string \"text\""},
        {"5", "5", "number 5"},
        {"null", "null", "null"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.value);
        // Without this, a refused write would leave the previous row's value to be read, and the
        // row would fail or pass for the wrong reason.
        NSUserDefaults::standardUserDefaults()->removeObjectForKey("OF_k");
        // Both actions go out in one script and the queue keeps their order, so the read sees the
        // result of the write. The value is quoted as a script literal, so it reaches the page as
        // a string.
        p.eval("got = []; OF.action.send('writeSetting', {key: 'k', value: " + OFJavaScriptLiteral::quoted(w.value) +
               "}); OF.action.send('readSetting', {key: 'k', callback: 'keep'})");
        ASSERT_TRUE(p.spinUntil([&] { return p.eval("got.length") == "1"; }));
        EXPECT_EQ(p.eval("got[0]"), w.read);
        // The stored form writes "</" as "<\/", which JSON reads as the same characters, so the
        // page gets the original text. A refused value leaves nothing, which reads here as empty
        // text.
        EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("OF_k"), w.stored);
    }
    // Text stored before values were checked comes back null, not as script.
    NSUserDefaults::standardUserDefaults()->setObject(NSString::stringWithString("abc, window.ran = 3"), "OF_old");
    p.eval("got = []; OF.action.send('readSetting', {key: 'old', callback: 'keep'})");
    ASSERT_TRUE(p.spinUntil([&] { return p.eval("got.length") == "1"; }));
    EXPECT_EQ(p.eval("got[0]"), "null");
    // Covers the rows above as well: none of the texts that assign to `ran` was run.
    EXPECT_EQ(p.eval("String(window.ran)"), "0");

    // The page's requests go through the signed request layer to the loopback
    // server, which answers each case's body and status.
    LoopbackSession loopback(p);
    // `body` and `status` are what the server sends; `received` is the body the page gets, as JSON
    // text.
    struct Answer {
        const char* body;
        int status;
        const char* received;
    };
    // Whatever is not an object, such as the array or the empty body of the 500, reaches the page
    // as {}, so its callback still has an object to work with.
    const Answer answers[] = {
        // The client's JSON coder gives numbers as their text.
        {" {\"a\": 1}\n", 200, "{\"a\":\"1\"}"},
        {"[1, 2]", 200, "{}"},
        {"", 500, "{}"},
        {"{\"s\": \"</script>\\\"'\\n\"}", 201, "{\"s\":\"</script>\\\"'\\n\"}"},
        // Whatever follows the object never reaches the page as script.
        {"{\"a\": 1} + alert(1) + {}", 200, "{\"a\":\"1\"}"},
    };
    // Read on the server's thread.
    std::atomic<const Answer*> current{nullptr};
    loopback.server.route("GET", "/xp/webui/echo", [&](const SocialTestServer::LoggedRequest&, const std::string&) {
        const Answer* answer = current.load();
        return SocialTestServer::Reply(answer->status, answer->body, "application/json");
    });
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.body);
        // Set before the request is sent, and changed again only after the page has its answer, so
        // the server reads the row that belongs to this round.
        current = &a;
        p.eval("OF.received.completed = []");
        // The id holds both kinds of quote and must return as id'"1, which fails if it is pasted
        // unescaped into the completing script.
        p.eval("OF.action.send('apiRequest', {method: 'GET', path: '/xp/webui/echo', request_id: 'id\\'\"1'})");
        ASSERT_TRUE(p.spinUntil([&] { return p.eval("OF.received.completed.length") == "1"; }));
        EXPECT_EQ(p.eval("OF.received.completed[0].id"), "id'\"1");
        // The status is passed as text, so a 200 is expected as "string:200".
        EXPECT_EQ(p.eval("typeof OF.received.completed[0].status + ':' + OF.received.completed[0].status"),
                  "string:" + std::to_string(a.status));
        EXPECT_EQ(p.eval("JSON.stringify(OF.received.completed[0].body)"), a.received);
    }
    // One request for each row: the answer with status 500 was not tried again.
    EXPECT_EQ(loopback.server.requestsTo("/xp/webui/echo").size(), std::size(answers));
}

TEST_F(WebUIPageStack, TappedBarButtonRestsForTwoSeconds) {
    Pages p;
    ASSERT_TRUE(p.home());
    // Replaces the page's handler with a counter, so that the tap can be seen to reach the page.
    p.eval("window.taps = 0; OF.page.barButtonTouch = function () { taps += 1; };");
    p.ui->actionAddBarButton(OFJsonCoder::decodeJson("{\"title\": \"Edit\"}"));
    UIBarButtonItem* button = p.ui->navBar()->topItem()->rightBarButtonItem();
    ASSERT_NE(button, nullptr);
    button->sendAction();
    // Disabled in the same call that delivers the tap, before a loop is turned, so a quick second
    // tap finds it already resting.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(p.eval("taps"), "1");
    // The screens' clock is moved by hand: 1.9 seconds is just short of the two, and another 0.2
    // makes 2.1, just past it.
    p.driver.advance(1.9);
    EXPECT_FALSE(button->isEnabled());
    p.driver.advance(0.2);
    EXPECT_TRUE(button->isEnabled());
}

}  // namespace
