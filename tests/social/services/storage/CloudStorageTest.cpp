// Cloud storage against the loopback server: the key rule, the size limit
// before any request, status codes, blobs there and back, the key list; the
// serialized blob format and the storage form body on their own.
#include <zlib.h>

#include <cstring>
#include <random>

#include "Foundation/NSData.h"
#include "OFCloudStorageBlob.h"
#include "OFCloudStorageService.h"
#include "OFCloudStorageStatus_Object.h"
#include "OFCompressableData.h"
#include "OFS3UploadParameters.h"
#include "ServiceFixture.h"

namespace {

// The length is passed along with the pointer, so zero bytes inside a key or blob count as data
// and do not end it.
NSData* cloudStorageBytesOf(const std::string& s) { return NSData::dataWithBytes(s.data(), s.size()); }

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Each char keeps
// the low eight bits of one generator draw. With the same seed a shorter result is a prefix of a
// longer one.
std::string randomBytes(std::size_t n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Builds the serialized form by hand: eight bytes of magic, four bytes of size, then the rest, so
// the payload starts at offset 12. A size of 10 is written as 0A 00 00 00.
std::string headered(int32_t size, const std::string& rest) {
    std::string s = "ZARIRAR0";
    // Negative sizes are wanted too: as an unsigned value, -1 shifts out as four FF bytes.
    uint32_t u = static_cast<uint32_t>(size);
    for (int i = 0; i < 4; ++i) s += static_cast<char>(u >> (8 * i));
    return s + rest;
}

// Gives -1 when no failure was recorded or when it is of another type, since the cast then yields
// null. No expected code is negative, so such a case shows up as a mismatch.
int statusOf(ServiceCaller* c) {
    auto* status = dynamic_cast<OFCloudStorageStatus_Object*>(c->lastFailure.get());
    return status ? status->getStatusCode() : -1;
}

class CloudStorageTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // The switch is static and outlives a test, so it is set here and does not depend on what
        // ran before.
        OFCompressableData::setDisableCompression(false);
        OFCloudStorageService::initializeService();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the service goes before the fixture it was
        // started on.
        OFCloudStorageService::shutdownService();
        ServiceFixture::TearDown();
    }
    // Uploads and waits for the outcome; the status code, or 200 for success.
    int upload(const std::string& bytes, const std::string& key) {
        Ref<ServiceCaller> c = NSCreate<ServiceCaller>();
        OFCloudStorageService::uploadBlob(cloudStorageBytesOf(bytes), key, c->onSuccess(), c->onFailure());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns an int. After a timeout with no outcome, statusOf gives -1 and the
        // caller's comparison fails as well.
        EXPECT_TRUE(spinUntil([&] { return c->ended() > 0; }));
        return c->successes ? 200 : statusOf(c);
    }
};

TEST(CompressableData, SerializedFormRoundTripsAndKeepsCompressionOnlyWhenWorthIt) {
    // These plain TESTs do not use the fixture, so they bring a pool of their own for the
    // autoreleased objects.
    NSAutoreleasePool pool;
    OFCompressableData::setDisableCompression(false);
    const std::string repeated(100, 'a');
    NSData* stored = OFCompressableData::serializedDataFromData(cloudStorageBytesOf(repeated));
    // More than 12 bytes means a whole header with something behind it, which the slices below
    // rely on.
    ASSERT_GT(stored->length(), 12u);
    EXPECT_EQ(stored->view().substr(0, 8), "ZARIRAR0");
    // The length 4 is spelled out because the literal holds zeros: without it the string would end
    // after the first byte.
    EXPECT_EQ(stored->view().substr(8, 4), std::string("\x64\0\0\0", 4)) << "100, little-endian";
    EXPECT_LT(stored->length(), 100u);
    EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(stored)->view(), repeated);

    // Random bytes do not shrink by 12: they go as they stand, no header.
    const std::string noise = randomBytes(300);
    NSData* plain = OFCompressableData::serializedDataFromData(cloudStorageBytesOf(noise));
    EXPECT_EQ(plain->view(), noise);
    EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(plain)->view(), noise);

    // Just at the margin: kept only when compressed + 12 is strictly smaller.
    for (std::size_t n = 10; n < 40; ++n) {
        std::string s(n, 'z');
        uLongf len = compressBound(n);
        std::vector<Bytef> out(len);
        // zlib itself serves as the reference, so the expected choice is worked out for each
        // length and not written down as a fixed number. len goes in as the room in out and comes
        // back as the size of the stream.
        ASSERT_EQ(compress(out.data(), &len, reinterpret_cast<const Bytef*>(s.data()), n), Z_OK);
        OFCompressableData* d = OFCompressableData::dataWithBytes(s.data(), n, true);
        // A nonzero uncompressedSize marks data that was kept compressed. If a stream took 11
        // bytes, 11 + 12 = 23: n = 23 would stay plain and n = 24 would be compressed.
        EXPECT_EQ(d->uncompressedSize() != 0, len + 12 < n) << n;
        // length() reports the original size whichever form was kept.
        EXPECT_EQ(d->length(), n);
    }

    // Input shorter than a header, and text that is not a header, read raw.
    for (std::string raw : {std::string("ABC"), std::string("ZARIRAR"), std::string("ZARIRAR1xxxxxxx")}) {
        // "ZARIRAR" is one byte short of the magic. The last text, at 15 bytes, is long enough for
        // a header but differs in the eighth character, so length alone must not decide.
        NSData* back = OFCompressableData::uncompressedDataFromSerializedData(cloudStorageBytesOf(raw));
        ASSERT_TRUE(back) << raw;
        EXPECT_EQ(back->view(), raw);
    }

    // With compression switched off both ways are the identity, header and all.
    OFCompressableData::setDisableCompression(true);
    EXPECT_EQ(OFCompressableData::uncompressedDataFromSerializedData(stored)->view(), stored->view());
    EXPECT_EQ(OFCompressableData::serializedDataFromData(cloudStorageBytesOf(repeated))->view(), repeated);
    // Switched on again, as the static setting would otherwise carry over into later tests in the
    // same process.
    OFCompressableData::setDisableCompression(false);
}

TEST(CompressableData, SizeClaimsFromTheServerAreBounded) {
    NSAutoreleasePool pool;
    OFCompressableData::setDisableCompression(false);
    // A real stream of 10 bytes under lying headers.
    const std::string ten = "0123456789";
    uLongf len = compressBound(ten.size());
    std::vector<Bytef> z(len);
    ASSERT_EQ(compress(z.data(), &len, reinterpret_cast<const Bytef*>(ten.data()), ten.size()), Z_OK);
    // Cut to len, the bytes compress wrote; the vector is larger, having been sized for the worst
    // case.
    const std::string stream(reinterpret_cast<char*>(z.data()), len);
    struct Case {
        // The size written into the header. The stream behind it is the same in each case and
        // inflates to ten bytes: a claim of 5 leaves too little room, and a claim of 10 fits
        // exactly.
        int32_t claim;
        bool readable;
    } cases[] = {
        {-1, false},
        {INT32_MIN, false},
        {INT32_MAX, false},                                   // never allocated
        {OFCompressableData::kMaxUncompressedSize + 1, false},
        {5, false},                                           // the stream does not fit
        {10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claim);
        NSData* back =
            OFCompressableData::uncompressedDataFromSerializedData(cloudStorageBytesOf(headered(c.claim, stream)));
        // With the magic in place, a bad size must give null. Falling back to the raw bytes, as
        // for text without a header, would pass a damaged blob off as the player's data.
        EXPECT_EQ(back != nullptr, c.readable);
        if (back) {
            EXPECT_EQ(back->view(), ten);
        }
    }
    // The legacy headerless inflation stops at the same cap.
    std::string big(OFCompressableData::kMaxUncompressedSize + 1, 'x');
    uLongf bigLen = compressBound(big.size());
    std::vector<Bytef> bz(bigLen);
    ASSERT_EQ(compress(bz.data(), &bigLen, reinterpret_cast<const Bytef*>(big.data()), big.size()), Z_OK);
    // The stream itself is valid and small, since a run of one letter shrinks well. The size of
    // the input therefore says little about the output, and the limit has to hold while inflating:
    // one byte over it gives null.
    EXPECT_EQ(OFCompressableData::inflateBounded(bz.data(), bigLen), nullptr);
    NSData* small = OFCompressableData::inflateBounded(z.data(), len);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->view(), ten);
    // A zlib stream ends in a four-byte checksum. Cutting two bytes leaves the content whole but
    // the end unconfirmed, and that must count as a failure, not as a short success.
    EXPECT_EQ(OFCompressableData::inflateBounded(z.data(), len - 2), nullptr) << "a cut stream";
}

TEST_F(CloudStorageTest, KeysFollowTheRuleAndBadOnesNeverReachTheServer) {
    struct Case {
        // A std::string and not a char pointer, so that the key with a zero in the middle keeps
        // its three bytes.
        std::string key;
        bool valid;
    } cases[] = {
        {"a", true}, {"Z", true}, {"save_1-B", true}, {"aZ09_-", true},
        {"", false}, {"1a", false}, {"_a", false}, {"-a", false}, {"a b", false}, {"a.b", false},
        {"\xc3\xa9", false}, {"a\xc3\xa9", false}, {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The cases spell out the rule: an ASCII letter first, then letters, digits, '_' or '-'.
        // The empty key fails, as do bytes outside ASCII and an embedded zero, so the check has to
        // cover the full length and not stop at a terminator.
        EXPECT_EQ(OFCloudStorageService::keyIsValid(c.key), c.valid);
        if (!c.valid) {
            EXPECT_EQ(upload("data", c.key), 406);
            Ref<ServiceCaller> d = NSCreate<ServiceCaller>();
            // A refused download returns no request object, yet the failure callback still
            // arrives. Callers can rely on the callback and need not treat null as a separate
            // outcome.
            EXPECT_EQ(OFCloudStorageService::downloadBlobWithKey(c.key, d->onSuccess(), d->onFailure()), nullptr);
            ASSERT_TRUE(spinUntil([&] { return d->ended() > 0; }));
            EXPECT_EQ(statusOf(d), 406);
        }
    }
    // The valid keys were only put to keyIsValid and not sent, so even one entry here would mean
    // that a bad key had got through.
    EXPECT_TRUE(server_.requestLog().empty());
    Ref<ServiceCaller> c = NSCreate<ServiceCaller>();
    // The key "a" is valid, so the 406 can come only from the missing blob.
    EXPECT_EQ(OFCloudStorageService::uploadBlob(nullptr, "a", c->onSuccess(), c->onFailure()), nullptr);
    ASSERT_TRUE(spinUntil([&] { return c->ended() > 0; }));
    EXPECT_EQ(statusOf(c), 406) << "no blob";
}

TEST_F(CloudStorageTest, SizeLimitIsCheckedFirstAndExactlyAtTheLimit) {
    // Random bytes do not compress, so the stored form is as long as the input and the limit is
    // met exactly.
    const std::string atLimit = randomBytes(OFCloudStorageService::kMaxBlobSize);
    const std::string over = randomBytes(OFCloudStorageService::kMaxBlobSize + 1);
    EXPECT_EQ(upload(over, "save"), 507);
    // The key alone would give 406. Getting 507 shows which of the two checks comes first.
    EXPECT_EQ(upload(over, "1 bad key"), 507) << "the size is checked before the key";
    EXPECT_TRUE(server_.requestLog().empty());
    EXPECT_EQ(upload(atLimit, "save"), 200);
    auto log = server_.requestsTo("/cloud_stores");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].param("key"), "save");
    // The request log describes the blob by its size, so the bytes themselves are compared in the
    // server's store below. 262144 is also the full input length: no 12-byte header was added.
    EXPECT_EQ(log[0].param("blob"), "<262144 bytes>");
    EXPECT_EQ(server_.cloudBlobs().at({"1", "save"}), atLimit);
}

TEST_F(CloudStorageTest, BlobsGoThereAndBackCompressedAndAreListed) {
    const std::string text(5000, 'q');
    EXPECT_EQ(upload(text, "first"), 200);
    // Four bytes are fewer than the header itself, so compression cannot pay here.
    EXPECT_EQ(upload("tiny", "second"), 200);
    // Stored headered and compressed; the small one as it stands.
    const std::string stored = server_.cloudBlobs().at({"1", "first"});
    EXPECT_EQ(stored.substr(0, 8), "ZARIRAR0");
    EXPECT_LT(stored.size(), text.size());
    EXPECT_EQ(server_.cloudBlobs().at({"1", "second"}), "tiny");

    Ref<ServiceCaller> d = NSCreate<ServiceCaller>();
    // Unlike a refused key, an accepted one returns a request object.
    ASSERT_TRUE(OFCloudStorageService::downloadBlobWithKey("first", d->onSuccess(), d->onFailure()));
    ASSERT_TRUE(spinUntil([&] { return d->ended() > 0; }));
    ASSERT_EQ(d->successes, 1);
    auto* data = dynamic_cast<NSData*>(d->last.get());
    ASSERT_TRUE(data);
    // The stored form was compressed, so equality with the text shows that the download undoes it
    // before the success callback gets the data.
    EXPECT_EQ(data->view(), text);
    EXPECT_EQ(server_.requestsTo("/cloud_stores/first.blob").size(), 1u);

    Ref<ServiceCaller> missing = NSCreate<ServiceCaller>();
    // "nothing" passes the key rule, so this 404 comes from the server and not from the local
    // check.
    OFCloudStorageService::downloadBlobWithKey("nothing", missing->onSuccess(), missing->onFailure());
    ASSERT_TRUE(spinUntil([&] { return missing->ended() > 0; }));
    EXPECT_EQ(statusOf(missing), 404);

    Ref<ServiceCaller> list = NSCreate<ServiceCaller>();
    OFCloudStorageService::getIndex(list->onSuccess(), list->onFailure());
    ASSERT_TRUE(spinUntil([&] { return list->ended() > 0; }));
    ASSERT_TRUE(list->series());
    std::vector<std::string> keys;
    for (unsigned i = 0; i < list->series()->count(); ++i)
        keys.push_back(static_cast<OFCloudStorageBlob*>(list->series()->objectAtIndex(i))->keyStr());
    // The failed download of "nothing" must not have left an entry, so exactly the two uploaded
    // keys are expected.
    EXPECT_EQ(keys, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(server_.requestsTo("/cloud_stores.xml").size(), 1u);
}

TEST_F(CloudStorageTest, UploadFailuresMapToStatusCodes) {
    struct Case {
        const char* what;
        SocialTestServer::Fault fault;
        int expected;
    };
    SocialTestServer::Fault full, oddOk, teapot, dropped;
    full.status = 507;
    oddOk.status = 200;
    oddOk.malformedXml = true;  // a 200 whose body cannot be read fails the request
    teapot.status = 418;
    dropped.dropConnection = true;
    // A 507 is passed on as it is. The 418, a code with no mapping of its own, becomes 404, and a
    // connection dropped without an answer becomes 504.
    for (const Case& c : {Case{"507", full, 507}, Case{"200", oddOk, 200}, Case{"other", teapot, 404},
                          Case{"none", dropped, 504}}) {
        SCOPED_TRACE(c.what);
        server_.setFault("/cloud_stores", c.fault);
        EXPECT_EQ(upload("bytes", "k"), c.expected);
        // Cleared in each round, so that a case meets its own fault and not one left from the case
        // before.
        server_.clearFaults();
    }
}

TEST(S3UploadParameters, FormBodyByteForByte) {
    NSAutoreleasePool pool;
    Ref<OFS3UploadParameters> p = NSCreate<OFS3UploadParameters>();
    p->setKey("k/1");
    p->setAWSAccessKeyId("AK");
    p->setAcl("private");
    p->setPolicy("");  // a missing value adds nothing between the spacers
    p->setSignature("sig=");
    // The blob starts with a zero byte and ends in CR LF, the same pair that separates the parts.
    // It comes through whole only if the body is built by length and the blob is not trimmed.
    const std::string blob("\x00\x01\r\n", 4);
    NSData* body = p->createS3HttpBodyForBlob(cloudStorageBytesOf(blob));
    // The boundary is the same for each body, which is what lets the test write out the expected
    // bytes in full.
    const std::string b = "8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff";
    // One text part: the delimiter line, its header, an empty line, the value and a line end. For
    // the empty policy, the line end follows the empty line directly.
    auto field = [&](const std::string& name, const std::string& value) {
        return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    // The order of the fields is part of the expectation. The file part comes last, and the
    // closing delimiter has "--" on both sides of the boundary and no line end after it.
    const std::string expected = field("key", "k/1") + field("AWSAccessKeyId", "AK") + field("acl", "private") +
                                 field("policy", "") + field("signature", "sig=") + "--" + b +
                                 "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"test.blob\"\r\n"
                                 "Content-Type: \"application/octet-stream\"\r\n\r\n" +
                                 blob + "\r\n--" + b + "--";
    EXPECT_EQ(body->view(), expected);
}

TEST(CompressableData, PlainBytesThatLookHeaderedReadBackAsThemselves) {
    NSAutoreleasePool pool;
    OFCompressableData::setDisableCompression(false);
    // Bytes beginning with the magic, too short to be worth compressing.
    const std::string tricky = headered(0, "ZARIRAR0") + std::string(4, '\0');
    NSData* stored = OFCompressableData::serializedDataFromData(cloudStorageBytesOf(tricky));
    // The input is 12 + 8 + 4 = 24 bytes and the stored form 36. Stored as it stands, its own
    // first 12 bytes would be read as a header of size 0 and dropped, and only the last 12 would
    // come back.
    EXPECT_EQ(stored->view(), headered(0, tricky)) << "wrapped behind a header of size 0";
    NSData* back = OFCompressableData::uncompressedDataFromSerializedData(stored);
    ASSERT_TRUE(back);
    // Exactly one header is taken off. The result again begins with the magic and must not be
    // unwrapped a second time.
    EXPECT_EQ(back->view(), tricky);
}

}  // namespace
