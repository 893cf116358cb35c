// Cloud storage as the game sees it: the delegate of OFCloudStorage on
// success and failure, and the pre-signed form transfers to and from a
// loopback storage endpoint, including the ways they fail.
#include <zlib.h>

#include <vector>

#include "BlobStoreTestServer.h"
#include "Foundation/NSData.h"
#include "Foundation/NSString.h"
#include "OFCloudStorage.h"
#include "OFCloudStorageService.h"
#include "OFCompressableData.h"
#include "OFRequestHandle.h"
#include "OFS3Response.h"
#include "OFS3UploadParameters.h"
#include "ServiceFixture.h"

namespace {

// Takes the length from the string, so zero bytes inside compressed or random data are kept.
NSData* storageGameSideBytesOf(const std::string& s) { return NSData::dataWithBytes(s.data(), s.size()); }

// Turns each callback into one string, with the code where there is one, so a test can compare its
// whole history as a single ordered list.
struct RecordingStorageDelegate : OFCloudStorageDelegate {
    void didUpload() override { events.push_back("uploaded"); }
    void didFailUpload(int code) override { events.push_back("upload failed " + std::to_string(code)); }
    void didDownloadData(NSData* data) override {
        events.push_back("downloaded");
        // A null result is marked, so that it cannot be taken for an empty blob.
        bytes = data ? std::string(data->view()) : "<nil>";
    }
    void didFailDownloadData(int code) override { events.push_back("download failed " + std::to_string(code)); }
    void didDownloadKeysForCurrentUser(const std::vector<std::string>& k) override {
        events.push_back("keys");
        keys = k;
    }
    void didFailDownloadKeysForCurrentUser() override { events.push_back("keys failed"); }
    std::vector<std::string> events, keys;
    std::string bytes;
};

class CloudStorageGameSideTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // Compression is switched on explicitly, because the tests on the size limit and on the
        // stored form depend on it.
        OFCompressableData::setDisableCompression(false);
        OFCloudStorageService::initializeService();
        OFCloudStorage::setDelegate(&delegate);
    }
    void TearDown() override {
        // Undoes the set-up in reverse. Clearing the delegate first also cancels what is still
        // under way, so no late callback is recorded.
        OFCloudStorage::setDelegate(nullptr);
        OFCloudStorageService::shutdownService();
        ServiceFixture::TearDown();
    }
    // n is the total since the test began and not the number of new events, so successive waits
    // pass 1, 2, 3 and so on.
    bool waitForEvents(std::size_t n) { return spinUntil([&] { return delegate.events.size() >= n; }); }

    // Copies the store's own signed form field by field. Left alone it is accepted, and a test can
    // spoil a single field to see that one refusal.
    OFS3UploadParameters* formFor(const std::string& key) {
        BlobStoreTestServer::Form f = store_.formFor(key);
        OFS3UploadParameters* p = NSCreate<OFS3UploadParameters>();
        p->setAction(f.action);
        p->setKey(f.key);
        p->setAWSAccessKeyId(f.accessKeyId);
        p->setAcl(f.acl);
        p->setPolicy(f.policy);
        p->setSignature(f.signature);
        return p;
    }
    // Runs a transfer and waits for its one outcome.
    OFS3Response* waitForTransfer(ServiceCaller* c) {
        EXPECT_TRUE(spinUntil([&] { return c->ended() > 0; }));
        // A second callback would arrive during this pause, and the check after it allows exactly
        // one.
        spinFor(0.05);
        EXPECT_EQ(c->ended(), 1);
        // Success and failure both carry an OFS3Response. If nothing came, or an object of another
        // type, the result is null, so callers check it before use.
        return dynamic_cast<OFS3Response*>(c->successes ? c->last.get() : c->lastFailure.get());
    }

    RecordingStorageDelegate delegate;
    BlobStoreTestServer store_;
};

TEST_F(CloudStorageGameSideTest, DelegateHearsEveryOutcome) {
    const std::string text(3000, 'z');
    EXPECT_TRUE(OFCloudStorage::upload(storageGameSideBytesOf(text), "save_1"));
    // Each step is waited for before the next begins, which gives the list of events at the end a
    // fixed order.
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(server_.cloudBlobs().count({"1", "save_1"}), 1u);
    EXPECT_TRUE(OFCloudStorage::downloadDataWithKey("save_1"));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(delegate.bytes, text);
    OFCloudStorage::upload(storageGameSideBytesOf("x"), "save-2");
    ASSERT_TRUE(waitForEvents(3));
    OFCloudStorage::downloadKeysForCurrentUser();
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(delegate.keys, (std::vector<std::string>{"save-2", "save_1"})) << "in the reply's order";

    // Local refusals come without a handle and without a request; server and
    // transport failures as their codes.
    server_.clearLog();
    // A key that starts with a digit, missing data and an empty key are each refused with 406. The
    // refusals still reach the delegate, which takes the total from 4 to 7.
    EXPECT_EQ(OFCloudStorage::upload(storageGameSideBytesOf("x"), "1a"), nullptr);
    EXPECT_EQ(OFCloudStorage::upload(nullptr, "fine"), nullptr);
    EXPECT_EQ(OFCloudStorage::upload(storageGameSideBytesOf("x"), ""), nullptr);
    ASSERT_TRUE(waitForEvents(7));
    // The log was cleared just before the three calls, so an empty one shows that none of them got
    // as far as a request.
    EXPECT_TRUE(server_.requestLog().empty());
    EXPECT_EQ(OFCloudStorage::downloadDataWithKey("é"), nullptr);
    // This key is well formed, so the request is made and the 404 is the server's own. The key
    // before it was refused locally with 406.
    OFCloudStorage::downloadDataWithKey("never_stored");
    ASSERT_TRUE(waitForEvents(9));
    // A dropped connection brings no status from the server, and the delegate hears of it as 504.
    SocialTestServer::Fault dropped;
    dropped.dropConnection = true;
    server_.setFault("/cloud_stores/save_1.blob", dropped);
    OFCloudStorage::downloadDataWithKey("save_1");
    ASSERT_TRUE(waitForEvents(10));
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"uploaded", "downloaded", "uploaded", "keys", "upload failed 406",
                                        "upload failed 406", "upload failed 406", "download failed 406", "download failed 404",
                                        "download failed 504"}));
}

TEST_F(CloudStorageGameSideTest, TooLargeIsRefusedBeforeTheKeyAndAnEmptyListIsAFailure) {
    // Random bytes do not compress, so the stored form is over the limit.
    std::string noise(262145, '\0');
    // A fixed seed gives the same bytes on every run. The top eight bits are used because the low
    // bits of such a generator repeat after short periods; the unsigned arithmetic wraps by
    // definition. The length, 262145, is 256 times 1024 plus 1.
    uint32_t x = 12345;
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    // Both the size and the key are wrong here. The answer is 507 and not 406, so the size is
    // checked first.
    EXPECT_EQ(OFCloudStorage::upload(storageGameSideBytesOf(noise), "bad key"), nullptr);
    ASSERT_TRUE(waitForEvents(1));
    // Nothing has been stored, so the list of keys is empty, and that is reported as a failure
    // without a code.
    OFCloudStorage::downloadKeysForCurrentUser();
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"upload failed 507", "keys failed"}));
    EXPECT_EQ(server_.requestsTo("/cloud_stores").size(), 0u);
}

TEST_F(CloudStorageGameSideTest, ClearingTheDelegateCancelsAndSilences) {
    // The answer waits until the delegate is gone.
    SocialTestServer::Fault held;
    held.hold = true;
    server_.setFault("/cloud_stores", held);
    // The test keeps its own reference, so the handle can still be asked about its request after
    // the cancellation.
    Ref<OFRequestHandle> handle(OFCloudStorage::upload(storageGameSideBytesOf("late"), "late"));
    ASSERT_TRUE(handle);
    // The request must have reached the server before the delegate goes; otherwise the test would
    // not cover an answer that is already on its way.
    ASSERT_TRUE(spinUntil([&] { return server_.heldCount("/cloud_stores") == 1; }));
    OFCloudStorage::setDelegate(nullptr);
    // A handle without a request is how the cancellation shows.
    EXPECT_EQ(handle->request(), nullptr);
    server_.releaseHeld("/cloud_stores");
    ASSERT_TRUE(server_.waitForRequests("/cloud_stores", 1));
    // The answer was released after the delegate was cleared, so it gets a full second to arrive
    // wrongly before the list is checked.
    spinFor(1.0);
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(CloudStorageGameSideTest, FormUploadPostsTheSignedFormAndTheCompressedBlob) {
    const std::string text(5000, 'q');
    // Compared by pointer further down: the very object passed in has to come back with the
    // response, not an equal copy.
    NSString* mine = NSString::stringWithString("mine");
    Ref<ServiceCaller> up = NSCreate<ServiceCaller>();
    OFCloudStorageService::uploadS3Blob(storageGameSideBytesOf(text), formFor("scores/42.blob"), mine, up->onSuccess(),
                                        up->onFailure());
    OFS3Response* response = waitForTransfer(up);
    ASSERT_EQ(up->successes, 1);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 204);
    EXPECT_EQ(response->userParam(), mine);

    // Held in a local because u below refers to an element of it.
    auto uploads = store_.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    const BlobStoreTestServer::Upload& u = uploads[0];
    EXPECT_EQ(u.contentType, "multipart/form-data;boundary=8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff");
    std::vector<std::string> names;
    for (auto& [name, value] : u.fields) names.push_back(name);
    // Compared as a list, so each field has to arrive once and in this order. The file is checked
    // apart from them.
    EXPECT_EQ(names, (std::vector<std::string>{"key", "AWSAccessKeyId", "acl", "policy", "signature"}));
    EXPECT_EQ(u.fileName, "test.blob");
    // The quotation marks belong to the value that is sent.
    EXPECT_EQ(u.fileContentType, "\"application/octet-stream\"");
    // Sent in the headered compressed form, smaller than the text.
    EXPECT_EQ(u.file.substr(0, 8), "ZARIRAR0");
    // 5000 equal letters compress to far less than 100 bytes, so text sent unpacked would fail
    // here.
    EXPECT_LT(u.file.size(), 100u);
    EXPECT_EQ(
        std::string(OFCompressableData::uncompressedDataFromSerializedData(storageGameSideBytesOf(u.file))->view()),
        text);

    // And back, unpacked.
    Ref<ServiceCaller> down = NSCreate<ServiceCaller>();
    OFRequestHandle* handle = OFCloudStorageService::downloadS3Blob(store_.objectUrl("scores/42.blob"), mine,
                                                                    down->onSuccess(), down->onFailure());
    EXPECT_TRUE(handle);
    // The object just uploaded is fetched by its address, and the response must hold the 5000
    // letters again and not the packed form.
    response = waitForTransfer(down);
    ASSERT_EQ(down->successes, 1);
    ASSERT_TRUE(response && response->data());
    EXPECT_EQ(std::string(response->data()->view()), text);
    EXPECT_EQ(response->statusCode(), 200);
    EXPECT_EQ(response->userParam(), mine);
}

TEST_F(CloudStorageGameSideTest, LegacyModeMovesABareStream) {
    // In this mode the stored object has no header in front, so zlib can read it from the first
    // byte. The test inflates it directly instead of going through OFCompressableData.
    OFCloudStorageService::useLegacyHeaderlessCompression();
    const std::string text(4000, 'w');
    Ref<ServiceCaller> up = NSCreate<ServiceCaller>();
    OFCloudStorageService::uploadS3Blob(storageGameSideBytesOf(text), formFor("legacy"), up->onSuccess(),
                                        up->onFailure());
    waitForTransfer(up);
    ASSERT_EQ(up->successes, 1);
    const std::string stored = store_.objects().at("legacy");
    std::string inflated(text.size(), '\0');
    // Passes in the size of the buffer, which zlib needs to know. The expected 4000 bytes just
    // fit; a longer result would make uncompress fail, and a shorter one would leave zeros that
    // the comparison finds.
    uLongf length = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                         reinterpret_cast<const Bytef*>(stored.data()), stored.size()),
              Z_OK);
    EXPECT_EQ(inflated, text);

    Ref<ServiceCaller> down = NSCreate<ServiceCaller>();
    // The download has to unpack the bare stream as well, with no header to recognise it by.
    OFCloudStorageService::downloadS3Blob(store_.objectUrl("legacy"), down->onSuccess(), down->onFailure());
    OFS3Response* response = waitForTransfer(down);
    ASSERT_TRUE(response && response->data());
    EXPECT_EQ(std::string(response->data()->view()), text);
}

TEST_F(CloudStorageGameSideTest, TransferFailuresReachTheFailureWithTheirStatus) {
    struct Case {
        const char* what;
        // Changes one thing in a form that is otherwise valid, or leaves it alone when the
        // endpoint itself is to fail.
        std::function<void(OFS3UploadParameters*)> spoil;
        int storeStatus;  // the endpoint's forced answer (0: normal)
        int expected;     // the status the failure carries
    };
    // The first two cases reach the endpoint and carry its status, 403 and 500. The last two get
    // no HTTP answer at all, so their failure carries 0.
    const std::vector<Case> cases = {
        {"forged signature", [](OFS3UploadParameters* p) { p->setSignature("forged"); }, 0, 403},
        {"endpoint error", [](OFS3UploadParameters*) {}, 500, 500},
        {"nobody listening", [](OFS3UploadParameters* p) { p->setAction("http://127.0.0.1:1/bucket"); }, 0, 0},
        {"not a web address", [](OFS3UploadParameters* p) { p->setAction("file:///etc/passwd"); }, 0, 0},
    };
    NSString* mine = NSString::stringWithString("mine");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew in each case, because the forced 500 would otherwise stay in force for the
        // cases after it.
        store_.failUploadsWith(c.storeStatus);
        OFS3UploadParameters* form = formFor("k");
        c.spoil(form);
        Ref<ServiceCaller> up = NSCreate<ServiceCaller>();
        OFCloudStorageService::uploadS3Blob(storageGameSideBytesOf("blob"), form, mine, up->onSuccess(),
                                            up->onFailure());
        OFS3Response* response = waitForTransfer(up);
        EXPECT_EQ(up->failures, 1);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->statusCode(), c.expected);
        // A failure carries the status and the caller's object but no data.
        EXPECT_EQ(response->data(), nullptr);
        EXPECT_EQ(response->userParam(), mine);
    }
    store_.failUploadsWith(0);
    // None of the four cases may leave an object behind, not even the two that reached the
    // endpoint.
    EXPECT_TRUE(store_.objects().empty());

    // Nothing to post, or nowhere to post it: logged, and neither callback.
    Ref<ServiceCaller> quiet = NSCreate<ServiceCaller>();
    OFS3UploadParameters* noAction = formFor("k");
    noAction->setAction("");
    OFCloudStorageService::uploadS3Blob(storageGameSideBytesOf("blob"), noAction, quiet->onSuccess(),
                                        quiet->onFailure());
    OFCloudStorageService::uploadS3Blob(nullptr, formFor("k"), quiet->onSuccess(), quiet->onFailure());
    // Neither call is expected to end in a callback, so there is only time to wait for. Both share
    // one catcher, and a single callback from either would show.
    spinFor(0.3);
    EXPECT_EQ(quiet->ended(), 0);
    // The endpoint also records uploads it refuses, so the forged signature and the forced 500
    // make 2. The other four attempts did not get there.
    EXPECT_EQ(store_.uploads().size(), 2u) << "only the two that reached the endpoint";

    // A download of nothing stored fails with the endpoint's status.
    Ref<ServiceCaller> down = NSCreate<ServiceCaller>();
    OFCloudStorageService::downloadS3Blob(store_.objectUrl("missing"), mine, down->onSuccess(), down->onFailure());
    OFS3Response* response = waitForTransfer(down);
    EXPECT_EQ(down->failures, 1);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 404);
    EXPECT_EQ(response->userParam(), mine);
}

}  // namespace
