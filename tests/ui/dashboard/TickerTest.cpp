// The news ticker: one message at a time at 75 points a second, the close
// button, and the proxy that hands the messages out in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "OFTickerProxy.h"
#include "OFTickerView.h"
#include "UITestDriver.h"
#include "UIKit/UIWindow.h"

namespace {

struct TickerDelegate : OFTickerViewDelegate {
    int finished = 0;
    int closes = 0;
    bool handlesClose = true;
    void textFinishedScrolling() override { ++finished; }
    bool respondsToXPressed() const override { return handlesClose; }
    void onXPressed() override { ++closes; }
};

struct Recipient : OFTickerProxyRecipient {
    std::vector<std::string> got;
    void newTickerMessage(const std::string& m) override { got.push_back(m); }
};

}  // namespace

TEST(Ticker, AMessageCrossesTheStripAtSeventyFivePointsASecondAndLaterTextsWait) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    window->makeVisible();
    TickerDelegate delegate;
    auto* ticker = NSMakeAutoreleased<OFTickerView>(
        [&](OFTickerView* t) { return t->initWithDelegate(&delegate, CGRectMake(0, 0, 480, 24)); });
    window->addSubview(ticker);

    ticker->setText("Mira beat your best run in the cave: 12,480");
    ASSERT_NE(ticker->label(), nullptr);
    const float textWidth = ticker->label()->bounds().size.width;
    EXPECT_GT(textWidth, 50.0f);
    EXPECT_NEAR(ticker->scrollDuration(), (textWidth + 480.0) / 75.0, 1e-4);
    // A 150-point message in this strip takes (150 + 480) / 75 = 8.4 s.
    EXPECT_NEAR((150.0 + 480.0) / OFTickerView::kPointsPerSecond, 8.4, 1e-6);

    ticker->setText("dropped");
    EXPECT_EQ(ticker->text(), "Mira beat your best run in the cave: 12,480");

    // Halfway the label has moved left by half its run.
    driver.advance(ticker->scrollDuration() / 2);
    const float tx = ticker->label()->layer()->presentationState().transform.tx;
    EXPECT_NEAR(tx, (480.0f - textWidth) / 2, 8.0f);
    EXPECT_EQ(delegate.finished, 0);
    driver.advance(ticker->scrollDuration() / 2 + 0.1);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_FALSE(ticker->scrollInProgress());
    EXPECT_EQ(ticker->label(), nullptr);
    EXPECT_EQ(ticker->text(), "");

    // Markup is no markup: the text shows as it came.
    ticker->setText("<b>bold</b> & \"quoted\"");
    EXPECT_EQ(ticker->label()->text(), "<b>bold</b> & \"quoted\"");
    // The scroll outlives this test's delegate.
    ticker->setDelegate(nullptr);
    window->setHidden(true);
}

TEST(Ticker, TheCloseButtonCallsOnlyADelegateThatHandlesIt) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    window->makeVisible();
    for (bool handles : {true, false}) {
        TickerDelegate delegate;
        delegate.handlesClose = handles;
        auto* ticker = NSMakeAutoreleased<OFTickerView>(
            [&](OFTickerView* t) { return t->initWithDelegate(&delegate, CGRectMake(0, 0, 480, 24)); });
        window->addSubview(ticker);
        EXPECT_GT(ticker->xButton()->frame().size.width, 0.0f);
        driver.tap(ticker->xButton());
        EXPECT_EQ(delegate.closes, handles ? 1 : 0);
        ticker->setDelegate(nullptr);
        ticker->removeFromSuperview();
    }
    window->setHidden(true);
}

TEST(Ticker, TheProxyCyclesItsMessagesAndQueuedOnesGoFirst) {
    OFTickerProxy* proxy = OFTickerProxy::instance();
    proxy->reset();
    Recipient r;
    // Before any list the recipient waits and is served by the download.
    OFTickerProxy::getNextMessage(&r);
    EXPECT_TRUE(r.got.empty());
    proxy->_tickerMessagesReceived({"one", "two", "three"});
    for (int i = 0; i < 3; ++i) OFTickerProxy::getNextMessage(&r);
    EXPECT_EQ(r.got, (std::vector<std::string>{"one", "two", "three", "one"}));

    OFTickerProxy::queueNewMessage("news");
    r.got.clear();
    for (int i = 0; i < 4; ++i) OFTickerProxy::getNextMessage(&r);
    // The index stays where it was; the queued message comes when it wraps to the front.
    EXPECT_EQ(r.got, (std::vector<std::string>{"one", "two", "three", "news"}));

    // A recipient that went away is not served by a late download.
    proxy->reset();
    Recipient gone;
    OFTickerProxy::getNextMessage(&gone);
    OFTickerProxy::neverMind(&gone);
    proxy->_tickerMessagesReceived({"late"});
    EXPECT_TRUE(gone.got.empty());
    // An empty download hands out nothing and fetches no more.
    proxy->_tickerMessagesReceived({});
    OFTickerProxy::getNextMessage(&r);
    EXPECT_TRUE(proxy->hasMessages());
    proxy->reset();
}
