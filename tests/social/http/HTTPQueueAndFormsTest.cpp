// Form bodies byte for byte, the network queue's scheduling, counting and
// cancelling, and the forwarders that turn a request's end into invocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "HTTPTestSupport.h"
#include "OFFormDataRequest.h"
#include "OFInvocationForwarder.h"
#include "OFNetworkQueue.h"
#include "OFS3Response.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace http_queue_and_forms_test {

using namespace httptest;

namespace {
NSString* str(const std::string& s) { return NSString::stringWithString(s); }

// Builds the body and reads it back from wherever the request put it: the file at
// postBodyFilePath() when it streams from disk, as the multipart bodies below do, otherwise
// memory. A request with no body in memory gives "". Nothing is deleted here, so a caller whose
// body went to disk removes that file itself.
std::string builtBody(OFHTTPRequest* r) {
    r->buildPostBody();
    if (r->shouldStreamPostDataFromDisk()) {
        std::ifstream in(r->postBodyFilePath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return r->postBody() ? std::string(r->postBody()->view()) : "";
}

// Counts what a queue reports to its delegate. Requests that are cancelled count as failures too,
// so finishes and failures together tell how many requests have ended, while queueFinishes counts
// the queue's own closing message.
class QueueDelegate : public NSObject {
    NS_CLASS(QueueDelegate, NSObject)
public:
    void finished(NSObject*) { ++finishes; }
    void failed(NSObject*) {
        ++failures;
        // The address of this call's own frame stands for the depth of the stack at the time of
        // the failure. Keeping the minimum means that one deep call among thousands is enough to
        // show.
        deepest = std::min(deepest, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    }
    void queueDone(NSObject*) { ++queueFinishes; }
    int finishes = 0, failures = 0, queueFinishes = 0;
    // The lowest stack address a failure was heard at (the stack grows down).
    std::uintptr_t deepest = UINTPTR_MAX;
};

// A progress bar: the fractions it is given, and whether any came off the main thread.
class ProgressBar : public NSObject {
    NS_CLASS(ProgressBar, NSObject)
public:
    void setProgress(double p) {
        // Once set the flag stays set, so a single call from another thread is still visible when
        // the test looks at the end.
        if (!NSThread::isMainThread()) offMain = true;
        values.push_back(p);
    }
    std::vector<double> values;
    bool offMain = false;
};

// Each step of each request, in the order the queue's delegate hears of them.
class StepLog : public NSObject {
    NS_CLASS(StepLog, NSObject)
public:
    void started(NSObject* r) { note("start", r); }
    void head(NSObject* r) { note("head", r); }
    void finished(NSObject* r) { note("end", r); }
    // Writes a step as its word, a space and the path of the request's URL, such as "head /a". The
    // test below relies on that form twice: it counts ends by the first letter and picks out one
    // request's steps by the " /a" at the end.
    void note(const char* step, NSObject* r) {
        if (!NSThread::isMainThread()) offMain = true;
        steps.push_back(std::string(step) + " " + NSCast<OFHTTPRequest>(r)->url()->path());
    }
    std::vector<std::string> steps;
    bool offMain = false;
};

// Receives the invocations of a forwarder. "got:" takes the argument and holds it with a Ref, so
// the test can still look at it after the run loop turn that delivered it; "none" takes no
// argument and only counts.
class Catcher : public NSObject {
    NS_CLASS(Catcher, NSObject)
public:
    void got(NSObject* o) {
        ++calls;
        value = o;
    }
    void none() { ++calls; }
    int calls = 0;
    Ref<NSObject> value;
};
}  // namespace

// Registers the methods under the selector names the tests pass to sel(). The spelling has to
// agree on both sides, including the colon that marks a method taking one argument.
NS_IMPLEMENT_CLASS(QueueDelegate, NSObject,
    cls.method("finished:", &QueueDelegate::finished);
    cls.method("failed:", &QueueDelegate::failed);
    cls.method("queueDone:", &QueueDelegate::queueDone);
)
NS_IMPLEMENT_CLASS(ProgressBar, NSObject,
    cls.method("setProgress:", &ProgressBar::setProgress);
)
NS_IMPLEMENT_CLASS(StepLog, NSObject,
    cls.method("started:", &StepLog::started);
    cls.method("head:", &StepLog::head);
    cls.method("finished:", &StepLog::finished);
)
NS_IMPLEMENT_CLASS(Catcher, NSObject,
    cls.method("got:", &Catcher::got);
    cls.method("none", &Catcher::none);
)

TEST(OFFormDataRequest, URLEncodedAndMultipartBodies) {
    OFFormDataRequest* url1 = OFFormDataRequest::requestWithURL(url("http://example.com/form"));
    url1->addPostValue(str("1"), "a");
    url1->addPostValue(str("x y"), "b");
    url1->addPostValue(str("old"), "c");
    url1->addPostValue(str("older"), "c");
    // Setting differs from adding: both earlier values of "c" go, and the expected body holds a
    // single "c" with the new value. Two adds alone would have kept "old" and "older" side by
    // side.
    url1->setPostValue(str("!*'();:@&=+$,/?#[]~"), "c");
    // Spaces become %20 rather than "+", and all the punctuation in the value is escaped, down to
    // "~" as %7E. The fields keep the order in which they were added.
    EXPECT_EQ(builtBody(url1), "a=1&b=x%20y&c=%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D%7E");
    EXPECT_EQ(url1->requestHeaders()->stringForKey("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(url1->requestMethod(), "POST");
    std::string once = builtBody(url1);
    EXPECT_EQ(builtBody(url1), once);  // a second build adds nothing

    OFFormDataRequest* multi = OFFormDataRequest::requestWithURL(url("http://example.com/form"));
    // A method set by hand survives the build, whereas the request above, which set none, became a
    // POST.
    multi->setRequestMethod("PUT");
    multi->addPostValue(str("v"), "k");
    // The length is given because the first byte is zero. Adding data is also what makes the
    // request leave the URL-encoded format; with no name or type given, the part is called "file"
    // and sent as application/octet-stream.
    multi->addData(NSData::dataWithBytes("\x00\x01", 2), "blob");
    // The two data bytes are spliced in as a string of explicit length 2, since a literal
    // converted to std::string would end at its zero byte. The boundary precedes each part, and
    // the last one carries two more dashes.
    EXPECT_EQ(builtBody(multi), std::string("--0xKhTmLbOuNdArY\r\n"
                                            "Content-Disposition: form-data; name=\"k\"\r\n\r\nv"
                                            "\r\n--0xKhTmLbOuNdArY\r\n"
                                            "Content-Disposition: form-data; name=\"blob\"; filename=\"file\"\r\n"
                                            "Content-Type: application/octet-stream\r\n\r\n") +
                                    std::string("\x00\x01", 2) + "\r\n--0xKhTmLbOuNdArY--\r\n");
    EXPECT_EQ(multi->postFormat(), OFMultipartFormDataPostFormat);  // switched itself
    EXPECT_EQ(multi->requestMethod(), "PUT");
    EXPECT_EQ(multi->requestHeaders()->stringForKey("Content-Type"),
              "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY");
    // This request is never started, so the test itself removes the file that the build left
    // behind.
    std::filesystem::remove(multi->postBodyFilePath());

    std::string path = NSTemporaryDirectory() + "/upload.txt";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the request reads the file.
    std::ofstream(path) << "file body";
    OFFormDataRequest* withFile = OFFormDataRequest::requestWithURL(url("http://example.com/form"));
    // Only the path and the field's key are given. The part's file name is then the last component
    // of the path, and its type, text/plain, fits the .txt extension.
    withFile->addFile(path, "doc");
    EXPECT_EQ(builtBody(withFile), "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"doc\"; filename=\"upload.txt\"\r\n"
                                   "Content-Type: text/plain\r\n\r\nfile body\r\n--0xKhTmLbOuNdArY--\r\n");
    std::filesystem::remove(withFile->postBodyFilePath());
    std::filesystem::remove(path);

    OFFormDataRequest* missing = OFFormDataRequest::requestWithURL(url("http://example.com/form"));
    // A missing file is reported as soon as it is added, without the request being built or
    // started. The error is set on the request, yet the entry still appears in fileData(), which
    // is why the count is 1.
    missing->addFile("/no/such/file", "doc");
    ASSERT_TRUE(missing->error());
    EXPECT_EQ(missing->error()->code(), 6);
    EXPECT_EQ(missing->error()->localizedDescription(), "No file exists at /no/such/file");
    EXPECT_EQ(missing->fileData()->count(), 1u);
}

// The body's text is written in the encoding its header names.
TEST(OFFormDataRequest, TextIsWrittenInTheNamedEncoding) {
    struct Case {
        unsigned encoding;
        const char* charset;
        std::string value;  // "\xC3\xA9t\xC3\xA9" as sent
    };
    // The same three letters in four encodings: the accented letter is C3 A9 in UTF-8, the single
    // byte E9 in Latin-1, a question mark in ASCII, which has no such letter, and 00 E9 in UTF-16
    // with the high byte first. The UTF-16 string needs its length of 6 spelled out because it
    // holds zero bytes.
    const Case cases[] = {
        {OFUTF8StringEncoding, "utf-8", "\xC3\xA9t\xC3\xA9"},
        {OFISOLatin1StringEncoding, "iso-8859-1", "\xE9t\xE9"},
        {OFASCIIStringEncoding, "us-ascii", "?t?"},
        {OFUTF16StringEncoding, "utf-16", std::string("\x00\xE9\x00t\x00\xE9", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        OFFormDataRequest* r = OFFormDataRequest::requestWithURL(url("http://example.com/form"));
        r->setStringEncoding(c.encoding);
        // In a multipart body the value stands as raw bytes and can be searched for directly. The
        // URL-encoded format would have turned them into percent escapes, as the next test shows.
        r->setPostFormat(OFMultipartFormDataPostFormat);
        r->addPostValue(str("\xC3\xA9t\xC3\xA9"), "k");
        const std::string body = builtBody(r);
        EXPECT_NE(body.find(c.value), std::string::npos);
        EXPECT_EQ(r->requestHeaders()->stringForKey("Content-Type"),
                  std::string("multipart/form-data; charset=") + c.charset + "; boundary=0xKhTmLbOuNdArY");
        std::filesystem::remove(r->postBodyFilePath());
    }
}

TEST(OFFormDataRequest, PostsToAServer) {
    HTTPTestServer server;
    // The reply repeats the method, content type and body the server received, so one comparison
    // checks all that went over the wire.
    server.handle("/form", [](auto& req, auto& c) { c.respond(200, req.method + " " + req.header("Content-Type") + " " + req.body); });
    OFFormDataRequest* r = OFFormDataRequest::requestWithURL(url(server.url("/form")));
    r->addPostValue(str("\xC3\xA9t\xC3\xA9"), "season");
    r->startSynchronous();
    EXPECT_EQ(body(r), "POST application/x-www-form-urlencoded; charset=utf-8 season=%C3%A9t%C3%A9");
}

TEST(OFNetworkQueue, SuspendedUntilGoAtMostFourAndOneFailureCancelsTheRest) {
    HTTPTestServer server;
    // Handlers for several requests can run at the same time, so both counters are atomic. running
    // is the number inside the handler now, peak the highest value it has reached.
    std::atomic<int> running{0}, peak{0};
    server.handle("/work", [&](auto&, auto& c) {
        int now = ++running;
        // Raises peak to now unless it is already as high. When the exchange fails, p is reloaded
        // with the current peak and the condition is tested again: with now at 3 and p at 1,
        // another handler storing 2 leads to a second try, while one storing 4 ends the loop.
        for (int p = peak; now > p && !peak.compare_exchange_weak(p, now);) {
        }
        // Holds each request long enough for others to overlap with it; with instant replies the
        // peak could stay at 1 even if the queue ran several at once.
        c.pause(0.15);
        --running;
        c.respond(200, "done");
    });
    server.handle("/fail", [](auto&, auto& c) { c.reset(); });
    // Sends no reply at all and leaves the loop only when pause() returns false. A request to this
    // path therefore cannot finish, and ends only by failing or being cancelled.
    server.handle("/stall", [](auto&, auto& c) {
        while (c.pause(0.05)) {
        }
    });

    auto* delegate = NSCreate<QueueDelegate>();
    OFNetworkQueue* q = OFNetworkQueue::queue();
    q->setDelegate(delegate);
    q->setRequestDidFinishSelector(sel("finished:"));
    q->setRequestDidFailSelector(sel("failed:"));
    q->setQueueDidFinishSelector(sel("queueDone:"));
    for (int i = 0; i < 8; ++i) q->addOperation(request(server.url("/work")));
    EXPECT_TRUE(q->isSuspended());
    EXPECT_FALSE(q->isNetworkActive());
    // Without accurate progress each request counts as one unit in both directions, so eight
    // requests make 8 before a single byte is known.
    EXPECT_EQ(q->totalBytesToDownload(), 8u);
    EXPECT_EQ(q->totalBytesToUpload(), 8u);
    // Gives the queue time in which it could wrongly start something; the hit count of 0 below
    // would prove little without it.
    NSRunLoop::mainRunLoop()->runOnce(0.2);
    EXPECT_EQ(server.hits("/work"), 0);
    q->go();
    EXPECT_TRUE(q->isNetworkActive());
    ASSERT_TRUE(spinUntil([&] { return delegate->queueFinishes == 1; }));
    EXPECT_EQ(delegate->finishes, 8);
    // The upper bound is the queue's limit. The lower one shows that requests did overlap, since
    // running them one at a time would also satisfy the limit.
    EXPECT_LE(peak.load(), 4);
    EXPECT_GE(peak.load(), 2);
    EXPECT_FALSE(OFNetworkQueue::networkActivityIndicatorVisible());

    auto* d2 = NSCreate<QueueDelegate>();
    OFNetworkQueue* q2 = OFNetworkQueue::queue();
    q2->setDelegate(d2);
    q2->setRequestDidFinishSelector(sel("finished:"));
    q2->setRequestDidFailSelector(sel("failed:"));
    q2->setQueueDidFinishSelector(sel("queueDone:"));
    // The one real failure. The two stalled requests cannot end by themselves, so the queue can
    // only reach its end by cancelling them when this one fails.
    q2->addOperation(request(server.url("/fail")));
    q2->addOperation(request(server.url("/stall")));
    q2->addOperation(request(server.url("/stall")));
    q2->go();
    ASSERT_TRUE(spinUntil([&] { return d2->queueFinishes == 1 && q2->operationCount() == 0; }));
    // One more turn of the run loop lets a surplus message arrive, so that the exact counts below
    // would catch a queue that reports its end twice.
    NSRunLoop::mainRunLoop()->runOnce(0.1);
    // One failure is the reset connection and two are the cancelled stalls: a cancelled request
    // tells the delegate like one that failed.
    EXPECT_EQ(d2->failures, 3);
    EXPECT_EQ(d2->finishes, 0);
    EXPECT_EQ(d2->queueFinishes, 1);

    // EXPECT_THROW looks only at the type, so the inner catch checks the name and the reason and
    // then throws the exception on for the outer check to see.
    EXPECT_THROW(
        try { q2->addOperation(NSCreate<NSObject>()); } catch (const NSException& e) {
            EXPECT_EQ(e.name(), "AttemptToAddInvalidRequest");
            EXPECT_EQ(e.reason(), "Attempted to add an object that was not an OFHTTPRequest to an OFNetworkQueue");
            throw;
        },
        NSException);
    EXPECT_EQ(q2->requestsCount(), 0);
}

// Cancelling a queue of thousands goes no deeper than cancelling a few: each
// cancelled request fails and a failure cancels the rest, which went one
// level deeper per request and ran out of stack with ten thousand queued.
TEST(OFNetworkQueue, CancellingThousandsGoesNoDeeperThanCancellingAFew) {
    std::uintptr_t depth[2] = {};
    const int counts[2] = {4, 3000};
    for (int k = 0; k < 2; ++k) {
        // A pool for each round, so the objects of one round are released before the next begins.
        NSAutoreleasePool pool;
        auto* delegate = NSCreate<QueueDelegate>();
        OFNetworkQueue* q = OFNetworkQueue::queue();
        q->setDelegate(delegate);
        q->setRequestDidFailSelector(sel("failed:"));
        // The queue is never told to go, so these requests are still waiting when they are
        // cancelled and nothing is sent to the address.
        for (int i = 0; i < counts[k]; ++i) q->addOperation(request("http://127.0.0.1:9/never"));
        // Marks the test's own depth. The stack grows down, so subtracting the lowest address
        // heard by the delegate gives the bytes used between this frame and the deepest failure
        // call.
        const auto start = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        q->cancelAllOperations();
        // Equality matters in both directions: no request is skipped, and none is reported twice
        // although each failure itself asks for the rest to be cancelled.
        EXPECT_EQ(delegate->failures, counts[k]);
        EXPECT_EQ(q->requestsCount(), 0);
        depth[k] = start - delegate->deepest;
    }
    // The slack allows for small differences between the rounds but not for a level per request:
    // 2,996 more requests at even 16 bytes a level would come to 47,936 bytes, far beyond 4,096.
    EXPECT_LE(depth[1], depth[0] + 4096) << "a few went " << depth[0] << " bytes deep, thousands " << depth[1];
}

// The queue's delegate hears of a start and a reply head when it asks for
// them, even when it asks after the requests were added; a queue that was
// told to stop passing them on passes on the ends alone, still in order.
TEST(OFNetworkQueue, StartsAndHeadsReachTheDelegateOnlyWhenAskedFor) {
    HTTPTestServer server;
    for (const char* path : {"/a", "/b", "/c"}) server.handle(path, [](auto&, auto& c) { c.respond(200, "ok"); });
    struct Case {
        bool starts, heads;
    };
    for (Case k : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(k.starts) + std::to_string(k.heads));
        auto* log = NSCreate<StepLog>();
        OFNetworkQueue* q = OFNetworkQueue::queue();
        // Set while the queue has no delegate yet, and changed again once the requests are in it.
        // The choice that counts is the one in force when the requests start.
        q->setRequestDidStartSelector(sel("started:"));
        q->setRequestDidReceiveResponseHeadersSelector(sel("head:"));
        for (const char* path : {"/a", "/b", "/c"}) q->addOperation(request(server.url(path)));
        // Told after the requests were added, before they start.
        q->setDelegate(log);
        if (!k.starts) q->setRequestDidStartSelector(nullptr);
        if (!k.heads) q->setRequestDidReceiveResponseHeadersSelector(nullptr);
        q->setRequestDidFinishSelector(sel("finished:"));
        q->go();
        // Of the three step words only "end" begins with an e, so the first letter is enough to
        // count the requests that are over.
        auto ends = [&] { return std::count_if(log->steps.begin(), log->steps.end(), [](auto& s) { return s[0] == 'e'; }); };
        ASSERT_TRUE(spinUntil([&] { return ends() == 3; }));
        // A start or head delivered late would come in this turn, so the total checked below also
        // catches messages that should not have been sent.
        NSRunLoop::mainRunLoop()->runOnce(0.05);
        // The requests run side by side: each one's own steps keep their order.
        for (std::string path : {"/a", "/b", "/c"}) {
            std::vector<std::string> expected, heard;
            if (k.starts) expected.push_back("start " + path);
            if (k.heads) expected.push_back("head " + path);
            expected.push_back("end " + path);
            for (auto& step : log->steps)
                if (step.ends_with(" " + path)) heard.push_back(step);
            EXPECT_EQ(heard, expected) << path;
        }
        // The two flags add as 0 or 1: three requests give 9 steps with both messages wanted, 6
        // with one of them and 3 with the ends alone.
        EXPECT_EQ(log->steps.size(), 3u * (1 + k.starts + k.heads));
        EXPECT_FALSE(log->offMain);
    }
}

// A request belongs to one queue at a time, as an operation does: adding it
// again, to this queue or another, is refused before anything is counted, and
// the queue that has it still runs it to its end (and lets itself go).
TEST(OFNetworkQueue, ARequestStillInAQueueIsRefusedByEveryQueue) {
    HTTPTestServer server;
    server.handle("/f", [](auto&, auto& c) { c.respond(200, "ok"); });
    auto makeQueue = [](QueueDelegate* d) {
        OFNetworkQueue* q = OFNetworkQueue::queue();
        q->setDelegate(d);
        q->setRequestDidFinishSelector(sel("finished:"));
        q->setRequestDidFailSelector(sel("failed:"));
        q->setQueueDidFinishSelector(sel("queueDone:"));
        return q;
    };
    auto* firstDelegate = NSCreate<QueueDelegate>();
    auto* secondDelegate = NSCreate<QueueDelegate>();
    OFNetworkQueue* first = makeQueue(firstDelegate);
    OFNetworkQueue* second = makeQueue(secondDelegate);
    // Keeps the first queue alive past its end, so its retain count can still be read after it has
    // let itself go.
    Ref<OFNetworkQueue> watchFirst(first);
    OFHTTPRequest* shared = request(server.url("/f"));
    first->addOperation(shared);
    // Tries the other queue and then the one that already holds the request. Both must refuse, and
    // the checks that follow show that neither attempt changed a count or the request's owner.
    for (OFNetworkQueue* q : {second, first}) {
        EXPECT_THROW(
            try { q->addOperation(shared); } catch (const NSException& e) {
                EXPECT_EQ(e.name(), "NSInvalidArgumentException");
                throw;
            },
            NSException);
    }
    EXPECT_EQ(second->operationCount(), 0u);
    EXPECT_EQ(second->requestsCount(), 0);
    // One unit would stand here if the request had been counted before it was refused, and the
    // second queue's progress could then never be completed.
    EXPECT_EQ(second->totalBytesToDownload(), 0u);
    EXPECT_EQ(first->operationCount(), 1u);
    EXPECT_EQ(first->requestsCount(), 1);
    EXPECT_EQ(shared->queue(), first);

    // A request of its own still goes through the second queue.
    second->addOperation(request(server.url("/f")));
    first->go();
    second->go();
    ASSERT_TRUE(spinUntil([&] { return firstDelegate->queueFinishes == 1 && secondDelegate->queueFinishes == 1; }));
    EXPECT_EQ(firstDelegate->finishes, 1);
    EXPECT_EQ(secondDelegate->finishes, 1);
    EXPECT_EQ(server.hits("/f"), 2);
    // The first queue no longer holds itself: this reference is the last
    // besides the autorelease pool's.
    EXPECT_TRUE(spinUntil([&] { return first->retainCount() == 2u; }));
}

TEST(OFNetworkQueue, HeadTwinsOnlyForGetsAddedWhileSuspended) {
    HTTPTestServer server;
    // Written by the server's handler and read by the test, hence the lock around each use.
    std::vector<std::string> order;
    std::mutex lock;
    server.handle("/f", [&](auto& req, auto& c) {
        {
            std::lock_guard<std::mutex> g(lock);
            order.push_back(req.method);
        }
        // The HEAD reply announces 12 bytes and sends none, which is how the queue learns the size
        // before the GET. The GET's body, "twelve bytes", is exactly 12 characters long.
        if (req.method == "HEAD") c.respond(200, "", {{"Content-Length", "12"}});
        else c.respond(200, "twelve bytes");
    });
    auto* delegate = NSCreate<QueueDelegate>();
    OFNetworkQueue* q = OFNetworkQueue::queue();
    // Set before the request is added, because the twin is already there when addOperation
    // returns.
    q->setShowAccurateProgress(true);
    q->setDelegate(delegate);
    q->setQueueDidFinishSelector(sel("queueDone:"));
    q->addOperation(request(server.url("/f")));
    EXPECT_EQ(q->operationCount(), 2u);  // the GET and its HEAD twin
    // The twin is an operation of the queue but not one of its requests, so only the GET is
    // counted.
    EXPECT_EQ(q->requestsCount(), 1);
    q->go();
    ASSERT_TRUE(spinUntil([&] { return delegate->queueFinishes == 1; }));
    {
        std::lock_guard<std::mutex> g(lock);
        EXPECT_EQ(order, (std::vector<std::string>{"HEAD", "GET"}));
    }
    // The finish message can arrive while operations are still leaving the queue. Waiting for it
    // to be empty makes the bound of 1 below speak of the late request alone.
    ASSERT_TRUE(spinUntil([&] { return q->operationCount() == 0; }));
    OFHTTPRequest* late = request(server.url("/f"));
    q->addOperation(late);
    // No twin once running (the request itself may already be done on a kept-alive socket).
    EXPECT_LE(q->operationCount(), 1u);
    // The same queue is used again after its end and reports a second end for the late request.
    ASSERT_TRUE(spinUntil([&] { return delegate->queueFinishes == 2; }));
    {
        std::lock_guard<std::mutex> g(lock);
        EXPECT_EQ(order, (std::vector<std::string>{"HEAD", "GET", "GET"}));
    }
    NSRunLoop::mainRunLoop()->runOnce(0.05);
    // Twelve bytes for each GET. The first total came by way of the HEAD, the second without one,
    // and neither request is counted twice.
    EXPECT_EQ(q->totalBytesToDownload(), 24u);
    EXPECT_EQ(q->bytesDownloadedSoFar(), 24u);
}

TEST(OFNetworkQueue, NoHeadTwinForRequestsThatAreNotGets) {
    HTTPTestServer server;
    server.handle("/f", [](auto& req, auto& c) { c.respond(200, req.method); });
    auto* delegate = NSCreate<QueueDelegate>();
    OFNetworkQueue* q = OFNetworkQueue::queue();
    q->setShowAccurateProgress(true);
    q->setDelegate(delegate);
    q->setQueueDidFinishSelector(sel("queueDone:"));
    OFHTTPRequest* post = request(server.url("/f"));
    post->setRequestMethod("POST");
    post->appendPostData(NSData::dataWithBytes("x", 1));
    // The method still reads GET when the request is added, so the choice to send no HEAD has to
    // take the body into account as well; the reply checked at the end shows that it went out as a
    // POST.
    OFHTTPRequest* getWithBody = request(server.url("/f"));  // sent as a POST
    getWithBody->appendPostData(NSData::dataWithBytes("y", 1));
    OFHTTPRequest* put = request(server.url("/f"));
    put->setRequestMethod("PUT");
    for (OFHTTPRequest* r : {post, getWithBody, put}) q->addOperation(r);
    EXPECT_EQ(q->operationCount(), 3u);
    q->go();
    ASSERT_TRUE(spinUntil([&] { return delegate->queueFinishes == 1; }));
    EXPECT_EQ(server.hits("/f"), 3);
    EXPECT_EQ(body(getWithBody), "POST");
}

// The queue's byte counts add up whether progress bars watch them or not
// (counts nobody watches are kept as the requests run, on the request loop's
// thread), can be read while they run, and a bar is only ever told on the
// main thread.
TEST(OFNetworkQueue, ProgressCountsAddUpWithAndWithoutBars) {
    HTTPTestServer server;
    // The query is the length of the reply, so each request chooses how many bytes it will
    // receive.
    server.handle("/p", [](auto& req, auto& c) { c.respond(200, std::string(std::stoul(req.query), 'r')); });
    constexpr int kRequests = 12;
    struct Case {
        bool accurate, bars;
    };
    for (Case k : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(k.accurate ? "accurate" : "one unit a request") + (k.bars ? ", bars" : ""));
        auto* delegate = NSCreate<QueueDelegate>();
        auto* up = NSCreate<ProgressBar>();
        auto* down = NSCreate<ProgressBar>();
        OFNetworkQueue* q = OFNetworkQueue::queue();
        q->setShowAccurateProgress(k.accurate);
        q->setDelegate(delegate);
        q->setQueueDidFinishSelector(sel("queueDone:"));
        if (k.bars) {
            q->setUploadProgressDelegate(up);
            q->setDownloadProgressDelegate(down);
        }
        uint64_t sent = 0, received = 0;
        for (int i = 0; i < kRequests; ++i) {
            // Sizes differ from request to request, so a count taken from the wrong one shows in
            // the sum. Twelve replies of 10 to 21 bytes make 186, and twelve bodies of 3 to 14
            // bytes make 102.
            const int replyLength = 10 + i, bodyLength = 3 + i;
            OFHTTPRequest* r = request(server.url("/p?" + std::to_string(replyLength)));
            r->setRequestMethod("POST");
            r->appendPostData(NSData::dataWithBytes(std::string(bodyLength, 'b').data(), bodyLength));
            q->addOperation(r);
            sent += bodyLength;
            received += replyLength;
        }
        q->go();
        uint64_t lastSeen = 0;
        bool monotonic = true;
        // The condition does double duty: each time it is polled it also samples the running
        // count, which has to climb or stand still from one poll to the next.
        ASSERT_TRUE(spinUntil([&] {
            // Read while the loop counts: never more than the total, never back.
            const uint64_t now = q->bytesDownloadedSoFar();
            monotonic = monotonic && now >= lastSeen;
            lastSeen = now;
            return delegate->queueFinishes == 1;
        }));
        EXPECT_TRUE(monotonic);
        // Lets the last progress messages reach the bars before their values are judged.
        NSRunLoop::mainRunLoop()->runOnce(0.05);
        // With accurate progress the totals are the real bytes, 102 sent and 186 received; without
        // it they are 12 units each way, one for each request.
        EXPECT_EQ(q->totalBytesToUpload(), k.accurate ? sent : kRequests);
        EXPECT_EQ(q->bytesUploadedSoFar(), q->totalBytesToUpload());
        EXPECT_EQ(q->totalBytesToDownload(), k.accurate ? received : kRequests);
        EXPECT_EQ(q->bytesDownloadedSoFar(), q->totalBytesToDownload());
        // Without bars both objects exist but were never given to the queue, so they must have
        // heard nothing. With bars the last fraction must be exactly full.
        for (ProgressBar* bar : {up, down}) {
            EXPECT_FALSE(bar->offMain);
            if (k.bars) {
                ASSERT_FALSE(bar->values.empty());
                EXPECT_DOUBLE_EQ(bar->values.back(), 1.0);
            } else {
                EXPECT_TRUE(bar->values.empty());
            }
        }
    }
}

TEST(OFInvocationForwarder, BodiesReachTheInvocations) {
    HTTPTestServer server;
    server.handle("/ok", [](auto&, auto& c) { c.respond(200, "blob bytes"); });
    server.handle("/err", [](auto&, auto& c) { c.respond(500, "server says no"); });
    server.handle("/gone", [](auto&, auto& c) { c.respond(404, "missing"); });
    auto* success = NSCreate<Catcher>();
    auto* failure = NSCreate<Catcher>();
    // The plain forwarder does not judge the status: a 500 is still a complete reply, so its body
    // goes to the success invocation as data.
    OFInvocationForwarder* plain = OFInvocationForwarder::forwarderWithString(
        server.url("/err"), OFInvocation::invocationForTarget(success, sel("got:")),
        OFInvocation::invocationForTarget(failure, sel("none")));
    plain->startAsynchronous();
    // Waits for either outcome, so a forwarder that picks the wrong invocation fails the check
    // that follows instead of running into the time limit.
    ASSERT_TRUE(spinUntil([&] { return success->calls + failure->calls == 1; }));
    EXPECT_EQ(std::string(NSCast<NSData>(success->value)->view()), "server says no");

    auto* s3ok = NSCreate<Catcher>();
    auto* s3fail = NSCreate<Catcher>();
    // The same kind of reply, an error status, takes the other path here: with true as the last
    // argument the 404 goes to the failure invocation, and the argument is an OFS3Response
    // carrying the status rather than the raw body.
    OFBlobInvocationForwarder* blob = OFBlobInvocationForwarder::blobForwarderWithString(
        server.url("/gone"), OFInvocation::invocationForTarget(s3ok, sel("got:")),
        OFInvocation::invocationForTarget(s3fail, sel("got:")), str("mine"), true);
    blob->startAsynchronous();
    ASSERT_TRUE(spinUntil([&] { return s3ok->calls + s3fail->calls == 1; }));
    EXPECT_EQ(s3ok->calls, 0);
    auto* response = NSCast<OFS3Response>(s3fail->value);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 404);

    auto* raw = NSCreate<Catcher>();
    // With false as the last argument the success invocation receives the body's bytes as they
    // are. No failure invocation is given, and none is needed for a reply that succeeds.
    OFBlobInvocationForwarder* good = OFBlobInvocationForwarder::blobForwarderWithString(
        server.url("/ok"), OFInvocation::invocationForTarget(raw, sel("got:")), nullptr, nullptr, false);
    good->startAsynchronous();
    ASSERT_TRUE(spinUntil([&] { return raw->calls == 1; }));
    EXPECT_EQ(std::string(NSCast<NSData>(raw->value)->view()), "blob bytes");

    auto* dropped = NSCreate<Catcher>();
    // Nothing is expected to listen on port 1, so the connection fails and there is no reply to
    // pass on. The success invocation is null, and the failure one is called without an argument.
    OFInvocationForwarder* unreachable = OFInvocationForwarder::forwarderWithUrl(
        url("http://127.0.0.1:1/x"), nullptr, OFInvocation::invocationForTarget(dropped, sel("none")));
    unreachable->startAsynchronous();
    ASSERT_TRUE(spinUntil([&] { return dropped->calls == 1; }));
}

}  // namespace http_queue_and_forms_test
