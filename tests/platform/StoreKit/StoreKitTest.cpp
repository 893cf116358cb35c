// The store through its StoreKit classes: a catalogue file, the main run
// loop's deliveries, and the transactions file of a scratch home.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNumberFormatter.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSSet.h"
#include "Foundation/NSString.h"
#include "StoreKit/SKPaymentQueue.h"
#include "StoreKit/SKProduct.h"
#include "StoreKit/SKProductsRequest.h"
#include "StoreKit/SKProductsResponse.h"
#include "StoreKit/SKStore.h"
#include "TestPaths.h"

namespace {

constexpr const char* kCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>PaymentsEnabled</key><PAYMENTS/>
<key>Products</key><array>
 <dict><key>ProductIdentifier</key><string>birds</string><key>LocalizedTitle</key><string>Every bird</string>
  <key>LocalizedDescription</key><string>All of them.</string><key>Price</key><string>2.99</string>
  <key>PriceLocale</key><string>de_DE@currency=EUR</string></dict>
 <dict><key>ProductIdentifier</key><string>seeds</string><key>LocalizedTitle</key><string>Seeds</string>
  <key>LocalizedDescription</key><string>Fifteen.</string><key>Price</key><real>0.99</real>
  <key>PriceLocale</key><string>en_US@currency=USD</string><key>Consumable</key><true/></dict>
 <dict><key>ProductIdentifier</key><string>broken</string><key>Price</key><string>free</string></dict>
</array></dict></plist>
)";

void drain() {
    for (int i = 0; i < 100 && NSRunLoop::mainRunLoop()->runOnce(0); ++i) {
    }
}

// Every callback as one line.
class Recorder : public SKPaymentTransactionObserver, public SKProductsRequestDelegate {
public:
    std::vector<std::string> log;
    std::vector<Ref<SKPaymentTransaction>> updated;
    Ref<SKProductsResponse> response;

    void paymentQueueUpdatedTransactions(SKPaymentQueue*, NSArray* transactions) override {
        for (NSObject* o : *transactions) {
            auto* t = NSCast<SKPaymentTransaction>(o);
            updated.emplace_back(t);
            std::string line = "updated " + t->payment()->productIdentifier() + " " + std::to_string(t->transactionState());
            if (t->error()) line += " " + std::to_string(t->error()->code()) + " " + t->error()->localizedDescription();
            if (t->originalTransaction()) line += " original " + t->originalTransaction()->transactionIdentifier();
            log.push_back(line);
        }
    }
    void paymentQueueRemovedTransactions(SKPaymentQueue*, NSArray* transactions) override {
        log.push_back("removed " + std::to_string(transactions->count()));
    }
    void paymentQueueRestoreCompletedTransactionsFinished(SKPaymentQueue*) override { log.push_back("restore finished"); }
    void paymentQueueRestoreCompletedTransactionsFailedWithError(SKPaymentQueue*, NSError* e) override {
        log.push_back("restore failed " + e->localizedDescription());
    }
    void productsRequestDidReceiveResponse(SKProductsRequest*, SKProductsResponse* r) override {
        response = r;
        log.push_back("response " + std::to_string(r->products()->count()));
    }
    void requestDidFinish(SKProductsRequest*) override { log.push_back("finished"); }
    void requestDidFailWithError(SKProductsRequest*, NSError* e) override {
        log.push_back("failed " + std::to_string(e->code()) + " " + e->localizedDescription());
    }
};

class StoreKitTest : public testing::Test {
protected:
    void SetUp() override {
        previousHome = NSHomeDirectory();
        NSSetHomeDirectory(home.path());
        writeCatalogue(true);
        SKPaymentQueue::relaunch();
    }
    void TearDown() override {
        drain();
        SKPaymentQueue::defaultQueue()->removeTransactionObserver(&recorder);
        SKPaymentQueue::relaunch();
        SKStore::defaultStore()->resetScript();
        NSSetHomeDirectory(previousHome);
    }
    void writeCatalogue(bool payments) {
        std::string text = kCatalogue;
        text.replace(text.find("<PAYMENTS/>"), 11, payments ? "<true/>" : "<false/>");
        std::ofstream(bundle.file("InAppProducts.plist")) << text;
        SKStore::defaultStore()->setConfigurationPath(bundle.file("InAppProducts.plist"));
    }
    SKProductsRequest* request(std::initializer_list<const char*> ids) {
        NSMutableArray* a = NSMutableArray::array();
        for (const char* id : ids) a->addObject(NSString::stringWithString(id));
        auto* r = NSMakeAutoreleased<SKProductsRequest>(
            [&](SKProductsRequest* q) { return q->initWithProductIdentifiers(NSSet::setWithArray(a)); });
        r->setDelegate(&recorder);
        return r;
    }
    void buy(const std::string& id) {
        SKPaymentQueue::defaultQueue()->addPayment(SKPayment::paymentWithProductIdentifier(id));
    }

    NSAutoreleasePool pool;
    ScratchDir home, bundle;
    std::string previousHome;
    Recorder recorder;
};

TEST_F(StoreKitTest, ProductsRequestAnswersLaterWithTheCatalogueAndTheUnknownIdentifiers) {
    SKProductsRequest* r = request({"seeds", "birds", "nothing", "broken"});
    r->start();
    EXPECT_TRUE(recorder.log.empty()) << "answered during start";
    drain();
    ASSERT_EQ(recorder.log, (std::vector<std::string>{"response 2", "finished"}));
    NSArray* products = recorder.response->products();
    auto* birds = NSCast<SKProduct>(products->objectAtIndex(0));
    EXPECT_EQ(birds->productIdentifier(), "birds");
    EXPECT_EQ(birds->localizedTitle(), "Every bird");
    EXPECT_EQ(birds->localizedDescription(), "All of them.");
    EXPECT_DOUBLE_EQ(birds->price()->doubleValue(), 2.99);
    EXPECT_EQ(birds->priceLocale()->currencyCode(), "EUR");
    EXPECT_EQ(NSCast<SKProduct>(products->objectAtIndex(1))->productIdentifier(), "seeds");
    EXPECT_EQ(recorder.response->invalidProductIdentifiers(), (std::vector<std::string>{"broken", "nothing"}));

    SKProductsRequest* cancelled = request({"seeds"});
    cancelled->start();
    cancelled->cancel();
    drain();
    EXPECT_EQ(recorder.log.size(), 2u) << "a cancelled request is silent";
}

TEST_F(StoreKitTest, AMissingOrDamagedCatalogueMeansTheStoreCannotBeReached) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing", ""}, {"not a plist", "{{{"}, {"no product list", "<plist><dict/></plist>"},
        {"an array", "<plist><array/></plist>"}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::string path = bundle.file("bad.plist");
        std::filesystem::remove(path);
        if (name != "missing") std::ofstream(path) << text;
        SKStore::defaultStore()->setConfigurationPath(path);
        recorder.log.clear();
        request({"seeds"})->start();
        SKPaymentQueue::defaultQueue()->addTransactionObserver(&recorder);
        buy("seeds");
        drain();
        EXPECT_EQ(recorder.log, (std::vector<std::string>{"failed 0 Cannot connect to the store.", "updated seeds 0",
                                                          "updated seeds 2 0 Cannot connect to the store."}));
        EXPECT_TRUE(SKPaymentQueue::canMakePayments()) << "only the catalogue can turn payments off";
        for (NSObject* t : *SKPaymentQueue::defaultQueue()->transactions())
            SKPaymentQueue::defaultQueue()->finishTransaction(NSCast<SKPaymentTransaction>(t));
        drain();
    }
    writeCatalogue(false);
    EXPECT_FALSE(SKPaymentQueue::canMakePayments());
}

TEST_F(StoreKitTest, PaymentsSettleAsScriptedAndLeaveTheQueueWhenFinished) {
    struct Case {
        const char* name;
        SKStore::Outcome outcome;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"purchased", SKStore::Outcome::purchased(), {"updated seeds 0", "updated seeds 1"}},
        {"failed", SKStore::Outcome::failed(5, "No money"), {"updated seeds 0", "updated seeds 2 5 No money"}},
        {"cancelled", SKStore::Outcome::cancelled(), {"updated seeds 0", "updated seeds 2 2 The payment was cancelled."}},
        {"purchasing", SKStore::Outcome::purchasing(), {"updated seeds 0"}},
    };
    SKPaymentQueue* queue = SKPaymentQueue::defaultQueue();
    queue->addTransactionObserver(&recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.log.clear();
        recorder.updated.clear();
        SKStore::defaultStore()->setOutcomeForProduct("seeds", c.outcome);
        buy("seeds");
        EXPECT_TRUE(recorder.log.empty());
        drain();
        EXPECT_EQ(recorder.log, c.log);
        SKPaymentTransaction* t = recorder.updated.back();
        queue->finishTransaction(t);
        drain();
        const bool settled = t->transactionState() != SKPaymentTransactionStatePurchasing;
        EXPECT_EQ(queue->transactions()->count(), settled ? 0u : 1u);
        EXPECT_EQ(recorder.log.back(), settled ? "removed 1" : c.log.back()) << "a purchasing one stays";
    }
    recorder.log.clear();
    SKStore::defaultStore()->setOutcomeForProduct("seeds", SKStore::Outcome::purchased());
    buy("unknown");
    drain();
    EXPECT_EQ(recorder.log.back(), "updated unknown 2 3 The product \"unknown\" is not in the store.");
}

TEST_F(StoreKitTest, UnfinishedTransactionsComeBackAtTheNextLaunch) {
    SKPaymentQueue::defaultQueue()->addTransactionObserver(&recorder);
    SKStore::defaultStore()->setOutcomeForProduct("birds", SKStore::Outcome::purchasing());
    buy("seeds");  // purchased, never finished
    buy("birds");  // left purchasing
    drain();
    ASSERT_EQ(recorder.log, (std::vector<std::string>{"updated seeds 0", "updated birds 0", "updated seeds 1"}));
    const std::string seedsId = recorder.updated[2]->transactionIdentifier();
    SKPaymentQueue::defaultQueue()->removeTransactionObserver(&recorder);

    // The next launch: the store settles the pending payment as it says now.
    SKPaymentQueue::relaunch();
    SKStore::defaultStore()->setOutcomeForProduct("birds", SKStore::Outcome::purchased());
    recorder.log.clear();
    recorder.updated.clear();
    SKPaymentQueue::defaultQueue()->addTransactionObserver(&recorder);
    EXPECT_TRUE(recorder.log.empty());
    drain();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"updated seeds 1", "updated birds 0", "updated birds 1"}));
    EXPECT_EQ(recorder.updated[0]->transactionIdentifier(), seedsId);
    for (const auto& t : recorder.updated) SKPaymentQueue::defaultQueue()->finishTransaction(t);
    drain();

    SKPaymentQueue::relaunch();
    recorder.log.clear();
    SKPaymentQueue::defaultQueue()->addTransactionObserver(&recorder);
    drain();
    EXPECT_TRUE(recorder.log.empty()) << "finished transactions stay finished";

    // A damaged file is kept aside, not lost, and the queue starts empty.
    SKPaymentQueue::relaunch();
    std::ofstream(SKPaymentQueue::transactionsFile()) << "damaged";
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions()->count(), 0u);
    EXPECT_TRUE(std::filesystem::exists(SKPaymentQueue::transactionsFile() + ".corrupt"));
}

TEST_F(StoreKitTest, RestoreListsTheNonConsumablesBoughtOrTheScriptedListOrFails) {
    SKPaymentQueue* queue = SKPaymentQueue::defaultQueue();
    queue->addTransactionObserver(&recorder);
    buy("birds");
    buy("seeds");
    drain();
    for (const auto& t : recorder.updated) queue->finishTransaction(t);
    const std::string birdsId = recorder.updated[2]->transactionIdentifier();
    drain();

    recorder.log.clear();
    queue->restoreCompletedTransactions();
    EXPECT_TRUE(recorder.log.empty());
    drain();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"updated birds 3 original " + birdsId, "restore finished"}));

    recorder.log.clear();
    SKStore::defaultStore()->setRestorableProducts(std::vector<std::string>{"seeds", "birds"});
    queue->restoreCompletedTransactions();
    drain();
    ASSERT_EQ(recorder.log.size(), 3u);
    EXPECT_EQ(recorder.log[0].rfind("updated seeds 3 original ", 0), 0u);
    EXPECT_EQ(recorder.log[2], "restore finished");

    recorder.log.clear();
    SKStore::defaultStore()->setRestoreError(SKStore::error(SKErrorUnknown, "Offline"));
    queue->restoreCompletedTransactions();
    drain();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"restore failed Offline"}));
}

TEST(NSNumberFormatter, CurrencyAmountsFollowThePriceLocale) {
    NSAutoreleasePool pool;
    struct Case {
        const char* locale;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"en_US@currency=USD", 2.99, "$2.99"},   {"en_US", 1234.5, "$1,234.50"},
        {"de_DE@currency=EUR", 0.99, "0,99 \u20AC"}, {"ja_JP", 120, "\u00A5120"},
        {"en_GB", 2.675, "\u00A32.68"},          {"xx_YY@currency=NOK", 3, "NOK3.00"},
    };
    auto* f = NSMakeAutoreleased<NSNumberFormatter>([](NSNumberFormatter* n) { return n->init(); });
    f->setFormatterBehavior(NSNumberFormatterBehavior10_4);
    f->setNumberStyle(NSNumberFormatterCurrencyStyle);
    for (const Case& c : cases) {
        f->setLocale(NSLocale::localeWithLocaleIdentifier(c.locale));
        EXPECT_EQ(f->stringFromNumber(NSNumber::numberWithDouble(c.value)), c.text) << c.locale;
    }
    EXPECT_EQ(f->stringFromNumber(nullptr), "");
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
std::string purchasesFile() { return SKStore::storeDirectory() + "/purchases.plist"; }

TEST_F(StoreKitTest, ADamagedPurchasesFileIsMovedAsideAndItsReadablePurchasesKept) {
    std::filesystem::create_directories(SKStore::storeDirectory());
    // Two whole records, a damaged one and one cut short.
    std::ofstream(purchasesFile()) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>productIdentifier</key><string>birds</string><key>transactionIdentifier</key><string>t1</string></dict>
<dict><key>productIdentifier</key><string>seeds</string><key>transactionIdentifier</key><string>t2</string></dict>
<dict><key>productIdentifier</key><string>birds</str
<dict><key>productIdentifier</key><string>birds</string><key>transactionIdent)";
    SKPaymentQueue* queue = SKPaymentQueue::defaultQueue();
    queue->addTransactionObserver(&recorder);
    buy("seeds");
    drain();
    ASSERT_EQ(recorder.log, (std::vector<std::string>{"updated seeds 0", "updated seeds 1"}));
    EXPECT_TRUE(std::filesystem::exists(purchasesFile() + ".corrupt"));
    NSArray* purchases = SKStore::defaultStore()->purchases();
    ASSERT_EQ(purchases->count(), 3u);
    EXPECT_EQ(NSCast<NSDictionary>(purchases->objectAtIndex(0))->stringForKey("transactionIdentifier"), "t1");
    EXPECT_EQ(NSCast<NSDictionary>(purchases->objectAtIndex(1))->stringForKey("transactionIdentifier"), "t2");
    EXPECT_EQ(NSCast<NSDictionary>(purchases->objectAtIndex(2))->stringForKey("transactionIdentifier"),
              recorder.updated.back()->transactionIdentifier());

    recorder.log.clear();
    queue->restoreCompletedTransactions();
    drain();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"updated birds 3 original t1", "restore finished"}))
        << "the non-consumable bought before the damage is still restored";

    // Not a list at all: moved aside, nothing to recover, the store goes on.
    std::ofstream(purchasesFile()) << "<plist><string>x</string></plist>";
    EXPECT_EQ(SKStore::defaultStore()->purchases()->count(), 0u);
    EXPECT_EQ(readFile(purchasesFile() + ".corrupt"), "<plist><string>x</string></plist>");
    EXPECT_TRUE(SKStore::defaultStore()->recordPurchase("birds", "t9"));
    EXPECT_EQ(SKStore::defaultStore()->purchases()->count(), 1u);
}

// The launch is killed after the purchase is recorded and before its
// transaction is: the next launch delivers the purchase once and records it once.
TEST_F(StoreKitTest, AKillBetweenThePurchaseAndItsTransactionNeitherLosesNorDoublesIt) {
    SKPaymentQueue::defaultQueue();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SKPaymentQueue::betweenRecordsHook() = [] { ::raise(SIGKILL); };
        SKPaymentQueue::defaultQueue()->addTransactionObserver(&recorder);
        buy("birds");
        drain();
        ::_exit(3);  // not reached: killed in between
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_EQ(countOf(readFile(purchasesFile()), "<string>birds</string>"), 1u);

    SKPaymentQueue::relaunch();
    SKPaymentQueue* queue = SKPaymentQueue::defaultQueue();
    queue->addTransactionObserver(&recorder);
    drain();
    ASSERT_EQ(recorder.log, (std::vector<std::string>{"updated birds 0", "updated birds 1"}));
    EXPECT_EQ(SKStore::defaultStore()->purchases()->count(), 1u);
    EXPECT_EQ(NSCast<NSDictionary>(SKStore::defaultStore()->purchases()->objectAtIndex(0))
                  ->stringForKey("transactionIdentifier"),
              recorder.updated.back()->transactionIdentifier());
    queue->finishTransaction(recorder.updated.back());
    drain();
    recorder.log.clear();
    queue->restoreCompletedTransactions();
    drain();
    EXPECT_EQ(recorder.log.size(), 2u) << "one restored purchase and the end";
}

// A full disk when the payment settles: the purchase cannot be recorded (both
// files fail) or only its transaction cannot (the purchases file fits, the
// transactions file does not). Neither is reported bought in that launch; the
// next launch with room delivers it once.
TEST_F(StoreKitTest, APurchaseThatCannotBeRecordedIsNotReportedBought) {
    struct Case {
        const char* name;
        bool transactionOnly;
        const char* childLog;
    };
    const Case cases[] = {
        {"nothing fits", false, "updated birds 0|updated birds 2 0 The purchase cannot be recorded on this device.|"},
        {"the transaction does not fit", true, "updated birds 0|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(SKStore::storeDirectory());
        SKPaymentQueue::relaunch();
        SKPaymentQueue::defaultQueue();
        recorder.log.clear();
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(out[0]);
            SKPaymentQueue* queue = SKPaymentQueue::defaultQueue();
            queue->addTransactionObserver(&recorder);
            buy("birds");
            // The disk fills up after the payment was taken: files grow no
            // larger than the purchases file needs.
            const auto pending = std::filesystem::file_size(SKPaymentQueue::transactionsFile());
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.transactionOnly ? pending - 64 : 1, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            drain();
            std::string log;
            for (const auto& line : recorder.log) log += line + "|";
            (void)!::write(out[1], log.data(), log.size());
            ::_exit(0);
        }
        ::close(out[1]);
        std::string log;
        char buf[512];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) log.append(buf, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(log, c.childLog);
        EXPECT_EQ(countOf(readFile(purchasesFile()), "<string>birds</string>"), c.transactionOnly ? 1u : 0u);

        SKPaymentQueue::relaunch();
        recorder.log.clear();
        recorder.updated.clear();
        SKPaymentQueue::defaultQueue()->addTransactionObserver(&recorder);
        drain();
        EXPECT_EQ(recorder.log, (std::vector<std::string>{"updated birds 0", "updated birds 1"}));
        EXPECT_EQ(SKStore::defaultStore()->purchases()->count(), 1u);
        SKPaymentQueue::defaultQueue()->removeTransactionObserver(&recorder);
    }
}

}  // namespace
