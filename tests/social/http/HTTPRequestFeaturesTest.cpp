// What a request sends and follows: bodies and compression, downloads to a
// file with resume, redirects with their method rules, cookies, credentials
// (Basic up front, a Digest challenge answered, the dialog for a proxy),
// proxies from the environment, TLS validation, and the bandwidth meter.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "HTTPTestSupport.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "OFAuthenticationDialog.h"
#include "OFInputStream.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace http_request_features_test {

using namespace httptest;

namespace {
// Inflates through the class's own function and gives the marker "<nil>" for a null result, so a
// failure cannot be mistaken for an empty body.
std::string gunzipped(const std::string& data) {
    NSData* d = OFHTTPRequest::uncompressZippedData(NSData::dataWithBytes(data.data(), data.size()));
    return d ? std::string(d->view()) : "<nil>";
}

// Gives the digest in lower-case hex, the high half of each byte first: a byte of 0xA5 becomes
// "a5". The Digest handler below hashes such text again, so the case of the letters matters.
std::string md5hex(const std::string& s) {
    unsigned char d[16];
    unsigned len = 0;
    EVP_Digest(s.data(), s.size(), d, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[d[i] >> 4];
        out += hex[d[i] & 15];
    }
    return out;
}

// Takes one parameter's value out of an authentication header, with or without quotes, or "" when
// it is missing. Escaped quotes inside a value are not handled; the values used in these tests
// have none.
std::string param(const std::string& header, const std::string& name) {
    auto at = header.find(name + "=");
    // Passes over a match that is only the tail of a longer name. Looking for "nonce" in a header
    // with cnonce="x" first lands after the "c", which is a letter, so the search moves on to the
    // next match.
    while (at != std::string::npos && at > 0 && std::isalnum(static_cast<unsigned char>(header[at - 1])))
        at = header.find(name + "=", at + 1);
    if (at == std::string::npos) return "";
    at += name.size() + 1;
    // The value runs from after the opening quote to the next one: for uri="/a", with the opening
    // quote at position 4, it takes the 2 characters from position 5.
    if (header[at] == '"') return header.substr(at + 1, header.find('"', at + 1) - at - 1);
    // An unquoted value such as nc=00000001 ends at a comma or space. With neither left the length
    // becomes huge and substr stops at the end of the header.
    return header.substr(at, header.find_first_of(", ", at) - at);
}

// Changes one environment variable for the length of a scope. Only the pointer to the name is
// kept, so the name must outlive the object, as the literals used here do. Several of them in one
// scope are undone in reverse order.
struct ScopedEnv {
    // Sets the variable, or unsets it for no value, until the end of the scope.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied before anything is changed, since the pointer from getenv may no
        // longer hold after setenv. had_ keeps a variable that was set to "" apart from one that
        // was not set at all.
        if (const char* old = getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Reads the whole file as bytes; a file that cannot be opened gives "".
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An origin answering "/p" with "direct" and a forwarding proxy answering it
// with "proxied": which one a request reached shows in its body.
struct OriginAndProxy {
    HTTPTestServer origin, proxy;
    std::string viaProxy;
    OriginAndProxy() {
        origin.handle("/p", [](auto&, auto& c) { c.respond(200, "direct"); });
        proxy.handle("/p", [](auto&, auto& c) { c.respond(200, "proxied"); });
        viaProxy = "http://127.0.0.1:" + std::to_string(proxy.port());
    }
};
}  // namespace

TEST(OFHTTPRequestBody, MethodLengthAndCompression) {
    HTTPTestServer server;
    // Answers with method, length, encoding and body, parted by bars, so one string shows how the
    // request was sent. A compressed body is inflated first and can be compared with the original
    // text.
    server.handle("/echo", [](auto& req, auto& c) {
        c.respond(200, req.method + "|" + req.header("Content-Length") + "|" + req.header("Content-Encoding") + "|" +
                           (req.header("Content-Encoding") == "gzip" ? gunzipped(req.body) : req.body));
    });
    struct Case {
        const char* method;
        std::string body;
        bool compress;
        std::string expected;
    };
    // A body turns GET and DELETE into POST, while PUT keeps its method. An empty POST stays a
    // POST and carries no length. The compressed case has no expected text here because its length
    // is known only after the request has run.
    const Case cases[] = {
        {"POST", "", false, "POST|||"},
        {"GET", "", false, "GET|||"},
        {"GET", "a=1", false, "POST|3||a=1"},
        {"DELETE", "x", false, "POST|1||x"},
        {"PUT", "put me", false, "PUT|6||put me"},
        {"POST", std::string(5000, 'z'), true, ""},
    };
    for (const Case& k : cases) {
        OFHTTPRequest* r = request(server.url("/echo"));
        r->setRequestMethod(k.method);
        r->setShouldCompressRequestBody(k.compress);
        // Empty data is appended only for the POST cases, so the GET without a body never has its
        // post data touched.
        if (!k.body.empty() || std::string(k.method) == "POST") r->appendPostData(NSData::dataWithBytes(k.body.data(), k.body.size()));
        r->startSynchronous();
        ASSERT_EQ(r->error(), nullptr) << k.method;
        if (k.compress) {
            // After the request has run, postLength() is the size that was sent, that is, the
            // compressed one. It must agree with the Content-Length the server saw, and 5,000
            // equal letters must shrink to under 100 bytes.
            std::string expect = "POST|" + std::to_string(r->postLength()) + "|gzip|" + k.body;
            EXPECT_EQ(body(r), expect);
            EXPECT_LT(r->postLength(), 100u);
        } else {
            EXPECT_EQ(body(r), k.expected) << k.method;
        }
    }
    // A body streamed from a file.
    std::string path = NSTemporaryDirectory() + "/body-from-disk.txt";
    std::ofstream(path) << "from disk";
    OFHTTPRequest* f = request(server.url("/echo"));
    // Set before the file is appended, so the data goes to a file of the request's own instead of
    // memory. That copy is gone after the request, while the file given here stays and is removed
    // by the test.
    f->setShouldStreamPostDataFromDisk(true);
    f->appendPostDataFromFile(path);
    f->startSynchronous();
    EXPECT_EQ(body(f), "POST|9||from disk");
    EXPECT_FALSE(std::filesystem::exists(f->postBodyFilePath()));  // our temporary file is gone
    std::filesystem::remove(path);
}

TEST(OFHTTPRequestBody, GzipBothWaysAndCorruptOrHugeInputToNil) {
    std::string text;
    // Seven words repeated over and over, so the text must pack to less than a quarter of its
    // size.
    for (int i = 0; i < 2000; ++i) text += "word" + std::to_string(i % 7);
    NSData* packed = OFHTTPRequest::compressData(NSData::dataWithBytes(text.data(), text.size()));
    ASSERT_TRUE(packed);
    EXPECT_LT(packed->length(), text.size() / 4);
    EXPECT_EQ(std::string(OFHTTPRequest::uncompressZippedData(packed)->view()), text);
    // Empty input gives empty output in both directions. Null is thereby left to mean that the
    // data could not be unpacked.
    EXPECT_EQ(OFHTTPRequest::compressData(NSData::data())->length(), 0u);
    EXPECT_EQ(OFHTTPRequest::uncompressZippedData(NSData::data())->length(), 0u);
    std::string broken(static_cast<const char*>(packed->bytes()), packed->length());
    // Flips four bits of one byte in the middle. The stream then either stops making sense or
    // fails its checksum, and both must give null rather than damaged text.
    broken[broken.size() / 2] ^= 0x55;
    EXPECT_EQ(OFHTTPRequest::uncompressZippedData(NSData::dataWithBytes(broken.data(), broken.size())), nullptr);
    // The first half of a good stream unpacks without complaint up to the cut, but its end never
    // comes. The result must be null, not the part that was recovered.
    std::string cut(static_cast<const char*>(packed->bytes()), packed->length() / 2);
    EXPECT_EQ(OFHTTPRequest::uncompressZippedData(NSData::dataWithBytes(cut.data(), cut.size())), nullptr);

    // Responses: gzip inflated on reading, a bomb refused within bounds.
    HTTPTestServer server;
    // The reply includes the request's Accept-Encoding, so "squeezed gzip" shows both that the
    // request asked for gzip and that the reply was inflated.
    server.handle("/gz", [&](auto& req, auto& c) {
        c.respond(200, gzipped("squeezed " + req.header("Accept-Encoding")), {{"Content-Encoding", "gzip"}});
    });
    // Inflates to 1 MiB more than the limit, yet is small on the wire because it is all zero
    // bytes.
    std::string bomb = gzipped(std::string(OFMaxInflatedDataLength + 1024 * 1024, '\0'));
    server.handle("/bomb", [&](auto&, auto& c) { c.respond(200, bomb, {{"Content-Encoding", "gzip"}}); });
    server.handle("/badgz", [&](auto&, auto& c) { c.respond(200, "this is not gzip", {{"Content-Encoding", "gzip"}}); });
    OFHTTPRequest* r = request(server.url("/gz"));
    r->startSynchronous();
    EXPECT_TRUE(r->isResponseCompressed());
    EXPECT_EQ(body(r), "squeezed gzip");
    OFHTTPRequest* b = request(server.url("/bomb"));
    b->startSynchronous();
    // The transfer itself succeeds, and the packed bytes are all there to read. The limit applies
    // only when responseData() inflates them, which then gives null without setting an error here.
    EXPECT_EQ(b->error(), nullptr);
    EXPECT_EQ(b->rawResponseData()->length(), bomb.size());
    EXPECT_EQ(b->responseData(), nullptr);
    OFHTTPRequest* bad = request(server.url("/badgz"));
    bad->startSynchronous();
    EXPECT_EQ(bad->responseData(), nullptr);
}

TEST(OFHTTPRequestBody, ResponseEncodings) {
    HTTPTestServer server;
    // The body ends in the single byte E9, and the query decides which charset the header claims
    // for it.
    server.handle("/t", [](auto& req, auto& c) {
        c.respond(200, "caf\xe9", {{"Content-Type", "text/plain; charset=" + req.query}});
    });
    OFHTTPRequest* latin = request(server.url("/t?iso-8859-1"));
    latin->startSynchronous();
    EXPECT_EQ(latin->responseEncoding(), 5u);
    // Under Latin-1 the byte E9 becomes the two bytes C3 A9 in the UTF-8 text, so the body was
    // decoded by the charset the server named.
    EXPECT_EQ(latin->responseString()->string(), "caf\xc3\xa9");
    OFHTTPRequest* unknown = request(server.url("/t?x-klingon"));
    // A charset nobody knows leaves the request with its default encoding, set here so that the
    // check does not depend on what it would be otherwise.
    unknown->setDefaultResponseEncoding(4);
    unknown->startSynchronous();
    EXPECT_EQ(unknown->responseEncoding(), 4u);
}

TEST(OFHTTPRequestDownload, ToAFileReplacingAndResuming) {
    HTTPTestServer server;
    std::string content;
    for (int i = 0; i < 40000; ++i) content += static_cast<char>('a' + i % 26);
    std::atomic<bool> stallHalfway{true};
    server.handle("/file", [&](auto& req, auto& c) {
        std::string range = req.header("Range");
        if (!range.empty()) {
            // Skips the 6 characters of "bytes=" and reads up to the dash: "bytes=10000-" gives
            // 10000. The reply then carries the remaining 30,000 bytes and says so as "bytes
            // 10000-39999/40000".
            size_t from = std::stoul(range.substr(6));
            c.respond(206, content.substr(from), {{"Content-Range", "bytes " + std::to_string(from) + "-" +
                                                                     std::to_string(content.size() - 1) + "/" +
                                                                     std::to_string(content.size())}});
            return;
        }
        if (stallHalfway) {
            // Promises all 40,000 bytes but sends 10,000 and then holds the connection open, so
            // the download stays unfinished until the client gives up.
            c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n" +
                   content.substr(0, 10000));
            while (c.pause(0.05)) {
            }
            return;
        }
        c.respond(200, content);
    });
    std::string dir = NSTemporaryDirectory() + "/downloads";
    std::filesystem::create_directories(dir);
    std::string dest = dir + "/file.bin";
    // Old contents at the destination show whether an unfinished download leaves it alone.
    std::ofstream(dest) << "old contents";
    std::string temp = dir + "/file.partial";

    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* first = request(server.url("/file"), rec);
    first->setDownloadDestinationPath(dest);
    first->setTemporaryFileDownloadPath(temp);
    first->setAllowResumeForFileDownloads(true);
    first->start();
    // Cancelling only after all 10,000 bytes are in the temporary file fixes the point of
    // resumption, which the second request's Range header must name exactly.
    ASSERT_TRUE(spinUntil([&] { return std::filesystem::exists(temp) && std::filesystem::file_size(temp) >= 10000; }));
    first->cancel();
    ASSERT_TRUE(spinUntil([&] { return rec->ended() && !first->inProgress(); }));
    EXPECT_TRUE(std::filesystem::exists(temp));  // kept for resuming
    EXPECT_EQ(readFile(dest), "old contents");

    // A new request knows of the first only through the temporary file: the same path and the
    // permission to resume are enough for it to go on from there.
    OFHTTPRequest* second = request(server.url("/file"));
    second->setDownloadDestinationPath(dest);
    second->setTemporaryFileDownloadPath(temp);
    second->setAllowResumeForFileDownloads(true);
    second->startSynchronous();
    ASSERT_EQ(second->error(), nullptr);
    EXPECT_EQ(second->partialDownloadSize(), 10000u);
    EXPECT_EQ(server.lastRequest("/file").header("Range"), "bytes=10000-");
    // The first 10,000 bytes from one request and the rest from the other must join without a gap
    // or overlap, and the temporary file must have made way for the result.
    EXPECT_EQ(readFile(dest), content);
    EXPECT_FALSE(std::filesystem::exists(temp));

    // Without resume a fresh download replaces the destination and leaves no temporary file.
    stallHalfway = false;
    std::ofstream(dest) << "stale";
    OFHTTPRequest* plain = request(server.url("/file"));
    plain->setDownloadDestinationPath(dest);
    // The server no longer stalls and gets no Range header, so it sends the whole content with
    // status 200.
    plain->startSynchronous();
    EXPECT_EQ(readFile(dest), content);
    EXPECT_EQ(plain->temporaryFileDownloadPath(), "");
    std::filesystem::remove_all(dir);
}

TEST(OFHTTPRequestDownload, ServerNamesNeverChooseWhereBytesGo) {
    HTTPTestServer server;
    std::string gz = gzipped("inflated payload");
    // Both headers suggest a path two levels up. Seen from the download directory that is
    // NSTemporaryDirectory() itself, which the listing covers, so a file written there would be
    // noticed.
    server.handle("/named", [](auto&, auto& c) {
        c.respond(200, "payload", {{"Content-Disposition", "attachment; filename=\"../../escaped.txt\""},
                                   {"Content-Location", "../../escaped.txt"}});
    });
    server.handle("/packed", [&](auto&, auto& c) {
        c.respond(200, gz, {{"Content-Encoding", "gzip"}, {"Content-Disposition", "attachment; filename=\"/tmp/x\""}});
    });
    server.handle("/away", [](auto&, auto& c) { c.respond(302, "", {{"Location", "/named?../../escaped.txt"}}); });
    // Lists everything below a directory as full paths, sorted because the iterator promises no
    // order.
    auto listing = [](const std::string& dir) {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::recursive_directory_iterator(dir)) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    std::string dir = NSTemporaryDirectory() + "/hostile/downloads";
    std::filesystem::create_directories(dir);
    for (const char* path : {"/named", "/packed", "/away"}) {
        std::ofstream(dir + "/file.bin") << "old";
        // Taken after the destination file exists, so replacing that file leaves the list the
        // same, while a file with a server's name or a forgotten temporary file would make it
        // longer.
        auto before = listing(NSTemporaryDirectory());
        OFHTTPRequest* r = request(server.url(path));
        r->setDownloadDestinationPath(dir + "/file.bin");
        r->startSynchronous();
        ASSERT_EQ(r->error(), nullptr) << path;
        // The packed reply reaches the file inflated; the redirected one ends at "/named" and
        // brings that path's payload.
        EXPECT_EQ(readFile(dir + "/file.bin"), std::string(path) == "/packed" ? "inflated payload" : "payload") << path;
        EXPECT_EQ(listing(NSTemporaryDirectory()), before) << path;  // only the destination changed
    }
    std::filesystem::remove_all(NSTemporaryDirectory() + "/hostile");
}

TEST(OFHTTPRequestRedirect, MethodRulesLimitsAndSchemes) {
    HTTPTestServer server;
    // The query chooses the status. The Location is relative and contains a step back, so it must
    // be resolved against "/to" and tidied to "/landed".
    server.handle("/to", [](auto& req, auto& c) {
        int status = std::stoi(req.query);
        c.respond(status, "", {{"Location", "dir/../landed?x=1"}});
    });
    server.handle("/landed", [](auto& req, auto& c) { c.respond(200, req.method + ":" + req.body); });
    struct Case {
        int status;
        bool rfc;
        const char* expected;
    };
    // A 301 or 302 turns the POST into a GET without a body, as browsers do. With the RFC 2616
    // behaviour switched on a 302 keeps method and body. A 303 becomes a GET even then, and a 307
    // keeps the POST without the switch.
    const Case cases[] = {{302, false, "GET:"},     {302, true, "POST:payload"}, {301, false, "GET:"},
                          {303, true, "GET:"},      {307, false, "POST:payload"}};
    for (const Case& k : cases) {
        OFHTTPRequest* r = request(server.url("/to?" + std::to_string(k.status)));
        r->setRequestMethod("POST");
        r->setShouldUseRFC2616RedirectBehaviour(k.rfc);
        r->appendPostData(NSData::dataWithBytes("payload", 7));
        r->startSynchronous();
        ASSERT_EQ(r->error(), nullptr) << k.status;
        EXPECT_EQ(body(r), k.expected) << k.status << " rfc " << k.rfc;
        // After the redirect url() is where the request ended and originalURL() where it began.
        // The query "x=1" belongs to the Location; the one of the first URL is not carried over.
        EXPECT_EQ(r->url()->absoluteString(), server.url("/landed?x=1"));
        EXPECT_EQ(r->originalURL()->absoluteString(), server.url("/to?" + std::to_string(k.status)));
        EXPECT_EQ(r->redirectCount(), 1);
    }
    // These replies have a Location as well, but neither status is one the request follows, so the
    // reply itself is the result.
    for (int status : {304, 300}) {
        OFHTTPRequest* r = request(server.url("/to?" + std::to_string(status)));
        r->startSynchronous();
        EXPECT_EQ(r->responseStatusCode(), status);
        EXPECT_EQ(r->redirectCount(), 0);
    }
    // Every reply sends the client on to the next number: the query "n=0" leads to "/loop?n=1" and
    // so on without end.
    server.handle("/loop", [](auto& req, auto& c) {
        c.respond(302, "", {{"Location", "/loop?n=" + std::to_string(std::stoi(req.query.substr(2)) + 1)}});
    });
    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* loop = request(server.url("/loop?n=0"), rec);
    loop->startSynchronous();
    EXPECT_EQ(loop->error()->code(), 9);
    EXPECT_EQ(server.hits("/loop"), 6);  // five redirects followed, the sixth refused
    EXPECT_EQ(rec->count("failed:9"), 1);

    // A server must not be able to send a request to a local file. The request fails instead of
    // opening it, though url() already shows the refused address.
    server.handle("/tofile", [](auto&, auto& c) { c.respond(302, "", {{"Location", "file:///etc/passwd"}}); });
    OFHTTPRequest* f = request(server.url("/tofile"));
    f->startSynchronous();
    EXPECT_EQ(f->error()->code(), 5);
    EXPECT_EQ(f->url()->absoluteString(), "file:///etc/passwd");
}

TEST(OFHTTPRequestCookies, KeptSentAndRefused) {
    // The session's cookies are shared by all requests, so they are emptied here and again further
    // down; otherwise the counts would depend on which tests ran before.
    OFHTTPRequest::setSessionCookies(nullptr);
    HTTPTestServer server;
    // Three cookies in one reply: two share a name and path, and one claims a domain the server
    // does not belong to.
    server.handle("/set", [](auto&, auto& c) {
        c.respond(200, "", {{"Set-Cookie", "flavour=oat; Path=/"},
                            {"Set-Cookie", "evil=1; Domain=example.com"},
                            {"Set-Cookie", "flavour=ginger; Path=/"}});
    });
    server.handle("/show", [](auto& req, auto& c) { c.respond(200, req.header("Cookie")); });
    OFHTTPRequest* set = request(server.url("/set"));
    set->startSynchronous();
    // The two flavours are both listed for the reply, although the session will keep only the
    // later one.
    EXPECT_EQ(set->responseCookies()->count(), 2u);  // the other domain's is refused
    OFHTTPRequest* again = request(server.url("/set"));
    again->startSynchronous();
    // Two visits set the flavour four times in all. A cookie with the same name and path replaces
    // the one before, so a single one remains.
    int flavours = 0;
    for (NSObject* o : *OFHTTPRequest::sessionCookies()) flavours += NSCast<NSHTTPCookie>(o)->name() == "flavour";
    EXPECT_EQ(flavours, 1);
    OFHTTPRequest* show = request(server.url("/show"));
    show->startSynchronous();
    // The last value set is the one sent back, and the refused cookie is absent.
    EXPECT_EQ(body(show), "flavour=ginger");
    OFHTTPRequest::setSessionCookies(nullptr);
    OFHTTPRequest* none = request(server.url("/show"));
    none->startSynchronous();
    EXPECT_EQ(body(none), "");
}

TEST(OFHTTPRequestAuth, BasicUpFrontAndDigestAnswered) {
    // Credentials are kept for the session and used by later requests, so a login left over from
    // another test could change what is sent here.
    OFHTTPRequest::clearSession();
    HTTPTestServer server;
    server.handle("/basic", [](auto& req, auto& c) { c.respond(200, req.header("Authorization")); });
    OFHTTPRequest* basic = request(server.url("/basic"));
    basic->setUsername("ann");
    // The password holds a colon itself. The header must encode "ann:p:w" as it stands, 7 bytes,
    // as only the first colon separates the name from the password.
    basic->setPassword("p:w");
    basic->startSynchronous();
    EXPECT_EQ(body(basic), "Basic " + OFHTTPRequest::base64forData(NSData::dataWithBytes("ann:p:w", 7)));
    // A single hit means that the credentials went out with the first request, not in answer to a
    // 401.
    EXPECT_EQ(server.hits("/basic"), 1);
    OFHTTPRequest* withDomain = request(server.url("/basic"));
    withDomain->setUseSessionPersistence(false);
    withDomain->setUsername("ann");
    withDomain->setPassword("pw");
    // With a domain set the same kind of login is not offered up front: the server sees no
    // Authorization header at all.
    withDomain->setDomain("CORP");
    withDomain->startSynchronous();
    EXPECT_EQ(body(withDomain), "");

    const std::string realm = "digest realm", nonce = "4e6f6e6365", user = "bob", pass = "s3cret";
    // Checks the answer the way a Digest server does. The name, realm and password make one hash,
    // the method and address a second, and the response must be the hash of both joined with the
    // nonce, the counter, the client's own nonce and the qop. Anything else gets the challenge
    // again.
    server.handle("/digest", [&](auto& req, auto& c) {
        std::string a = req.header("Authorization");
        if (a.rfind("Digest ", 0) == 0) {
            std::string ha1 = md5hex(user + ":" + realm + ":" + pass);
            std::string ha2 = md5hex(req.method + ":" + param(a, "uri"));
            std::string expect = md5hex(ha1 + ":" + nonce + ":" + param(a, "nc") + ":" + param(a, "cnonce") + ":" +
                                        param(a, "qop") + ":" + ha2);
            if (param(a, "username") == user && param(a, "response") == expect) {
                c.respond(200, "welcome " + user);
                return;
            }
        }
        c.respond(401, "who?", {{"WWW-Authenticate", "Digest realm=\"" + realm + "\", qop=\"auth\", nonce=\"" + nonce + "\""}});
    });
    OFHTTPRequest* digest = request(server.url("/digest"));
    digest->setUsername(user);
    digest->setPassword(pass);
    digest->startSynchronous();
    EXPECT_EQ(digest->responseStatusCode(), 200);
    EXPECT_EQ(body(digest), "welcome bob");
    // Both values come from the challenge, so they show that the request read it and did not
    // simply get through.
    EXPECT_EQ(digest->authenticationScheme(), "Digest");
    EXPECT_EQ(digest->authenticationRealm(), realm);

    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* wrong = request(server.url("/digest"), rec);
    wrong->setUseSessionPersistence(false);
    wrong->setUsername(user);
    // The server answers a wrong password with the same challenge. The request must then give up
    // with code 3 and a single failure message instead of trying the same login for ever.
    wrong->setPassword("nope");
    wrong->startSynchronous();
    EXPECT_EQ(wrong->error()->code(), 3);
    EXPECT_EQ(rec->count("failed:3"), 1);
    OFHTTPRequest::clearSession();
}

TEST(OFHTTPRequestProxy, FromTheEnvironmentWithChallengesAndTheDialog) {
    OFHTTPRequest::clearSession();
    HTTPTestServer origin, proxy;
    // Asks for a login only when the query is "auth" and no credentials came along. Otherwise it
    // reports the full address it was asked for and the credentials, so the body shows what passed
    // through the proxy.
    proxy.handle("/via", [](auto& req, auto& c) {
        if (req.header("Proxy-Authorization").empty() && req.query == "auth") {
            c.respond(407, "", {{"Proxy-Authenticate", "Basic realm=\"proxy\""}});
            return;
        }
        c.respond(200, "proxied " + req.target + " " + req.header("Proxy-Authorization"));
    });
    ScopedEnv http("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    // Set to an empty list so that exclusions in the environment of the machine cannot send the
    // requests past the proxy.
    ScopedEnv noProxy("no_proxy", "");
    // Names under ".invalid" are reserved and never resolve, so a reply can only have come by way
    // of the proxy.
    OFHTTPRequest* r = request("http://origin.invalid/via");
    r->startSynchronous();
    // The text ends in a space because no proxy credentials were sent.
    EXPECT_EQ(body(r), "proxied http://origin.invalid/via ");
    EXPECT_EQ(r->proxyHost(), "127.0.0.1");
    EXPECT_EQ(r->proxySettings()->stringForKey("HTTPProxy"), "127.0.0.1");

    // A 407: the dialog asks; Cancel fails with code 3, Login retries with the proxy credentials.
    std::vector<std::string> titles;
    bool login = false;
    // Answers the dialog in place of a user. The function refers to variables of this test, so it
    // is taken away again before they go out of scope.
    OFAuthenticationDialog::setPresentationHook([&](OFAuthenticationDialog* d) {
        titles.push_back(d->title() + "|" + d->hostText() + "|" + std::to_string(d->numberOfSections()));
        // Section 0 holds the user name and section 1 the password. The flag is turned on between
        // the two requests, so the same function first cancels and then logs in.
        if (login) {
            d->textFieldInSection(0)->setText("pat");
            d->textFieldInSection(1)->setText("pw");
            d->loginWithCredentialsFromDialog();
        } else {
            d->cancelAuthenticationFromDialog();
        }
    });
    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* refused = request("http://origin.invalid/via?auth", rec);
    refused->startSynchronous();
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code(), 3);
    EXPECT_EQ(rec->count("failed:3"), 1);
    login = true;
    OFHTTPRequest* admitted = request("http://origin.invalid/via?auth");
    admitted->start();
    ASSERT_TRUE(spinUntil([&] { return admitted->complete() && !admitted->inProgress(); }));
    EXPECT_EQ(admitted->error(), nullptr);
    EXPECT_EQ(body(admitted), "proxied http://origin.invalid/via?auth Basic " +
                                  OFHTTPRequest::base64forData(NSData::dataWithBytes("pat:pw", 6)));
    // One dialog for each of the two requests: the accepted login is not asked for again. The "2"
    // at the end of the text is the number of sections, name and password.
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Login to this secure proxy server.|127.0.0.1|2");
    OFAuthenticationDialog::setPresentationHook(nullptr);

    // HTTPS through the proxy: the HTTPS keys, a tunnel, and the origin's own certificate check.
    HTTPTestServer secure(true);
    secure.handle("/s", [](auto&, auto& c) { c.respond(200, "secure"); });
    // The handler gives no reply of its own, which lets the tunnel open; a handler that does
    // respond refuses it, as the tunnel test further down does.
    proxy.handle("CONNECT", [](auto&, auto&) {});
    ScopedEnv https("https_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    OFHTTPRequest* s = request(secure.url("/s"));
    // The server's certificate is self-signed, and the check is made against the origin even when
    // the connection runs through the proxy's tunnel.
    s->setValidatesSecureCertificate(false);
    s->startSynchronous();
    EXPECT_EQ(body(s), "secure");
    EXPECT_EQ(s->proxySettings()->stringForKey("HTTPSProxy"), "127.0.0.1");
    EXPECT_EQ(proxy.hits(""), 0);
    OFHTTPRequest::clearSession();
}

// Which requests the environment's proxy carries: "no_proxy" (or
// "NO_PROXY") lists hosts that are connected to directly, and a proxy
// variable that names no usable proxy gives way to the other spelling.
TEST(OFHTTPRequestProxy, EnvironmentExclusionsAndSpellings) {
    OriginAndProxy servers;
    HTTPTestServer& origin = servers.origin;
    const std::string& viaProxy = servers.viaProxy;
    struct Case {
        const char* lowerProxy;  // http_proxy; nullptr for unset
        const char* upperProxy;  // HTTP_PROXY
        const char* lowerNoProxy;
        const char* upperNoProxy;
        const char* expected;
    };
    // Recognised by its address, not its text: the comparison below is between pointers, so a case
    // has to use kProxy itself to mean the proxy.
    const char* const kProxy = "proxy";  // stands for the test proxy's address
    const Case cases[] = {
        {kProxy, nullptr, nullptr, nullptr, "proxied"},
        {kProxy, nullptr, "", nullptr, "proxied"},
        {kProxy, nullptr, "*", nullptr, "direct"},
        {kProxy, nullptr, "127.0.0.1", nullptr, "direct"},
        {kProxy, nullptr, "example.com, 127.0.0.1:80", nullptr, "direct"},
        {kProxy, nullptr, "example.com,.0.0.1", nullptr, "direct"},
        {kProxy, nullptr, "example.com", nullptr, "proxied"},
        {kProxy, nullptr, "27.0.0.1", nullptr, "proxied"},
        {kProxy, nullptr, nullptr, "127.0.0.1", "direct"},
        {nullptr, kProxy, nullptr, nullptr, "proxied"},
        {nullptr, kProxy, "127.0.0.1", nullptr, "direct"},
        {"http://:0", kProxy, nullptr, nullptr, "proxied"},
        {"", kProxy, nullptr, nullptr, "proxied"},
        {nullptr, nullptr, "127.0.0.1", nullptr, "direct"},
        {nullptr, nullptr, nullptr, nullptr, "direct"},
    };
    for (const Case& k : cases) {
        // Keeps a variable that is unset apart from one that is empty: a null pointer gives no
        // value, which makes ScopedEnv remove the variable, while "" is set as it is.
        auto value = [&](const char* v) -> std::optional<std::string> {
            if (!v) return std::nullopt;
            return v == kProxy ? viaProxy : std::string(v);
        };
        // All four variables are set or removed for each case, so neither the machine's own
        // settings nor the case before can show through.
        ScopedEnv a("http_proxy", value(k.lowerProxy)), b("HTTP_PROXY", value(k.upperProxy)),
            c("no_proxy", value(k.lowerNoProxy)), d("NO_PROXY", value(k.upperNoProxy));
        const std::string label = std::string(k.lowerProxy ? k.lowerProxy : "-") + " " +
                                  (k.upperProxy ? k.upperProxy : "-") + " " + (k.lowerNoProxy ? k.lowerNoProxy : "-") +
                                  " " + (k.upperNoProxy ? k.upperNoProxy : "-");
        OFHTTPRequest* r = request(origin.url("/p"));
        r->startSynchronous();
        EXPECT_EQ(body(r), k.expected) << label;
        // The settings are null when the request went directly, so the choice can be read from the
        // request as well as from the reply.
        EXPECT_EQ(r->proxySettings() != nullptr, std::string(k.expected) == "proxied") << label;
    }
}

// Requests on the request loop, one after another on the same kept-alive
// connection: each sees the environment as it was when it was started (the
// loop reads it once per round), and the caller's own proxy still gives way
// to "no_proxy" after a direct request on the same connection.
TEST(OFHTTPRequestProxy, EnvironmentChangesBetweenRequestsOnTheLoop) {
    OriginAndProxy servers;
    HTTPTestServer& origin = servers.origin;
    const std::string& viaProxy = servers.viaProxy;
    struct Step {
        bool environmentProxy;  // http_proxy names the test proxy (else unset)
        const char* noProxy;    // nullptr for unset
        bool callersProxy;      // the request names the test proxy itself
        const char* expected;
    };
    // The steps are ordered so that the route keeps changing from one request to the next. The
    // sixth is the special one: the request names a proxy itself, yet "no_proxy" still sends it to
    // the origin directly.
    const Step steps[] = {
        {true, nullptr, false, "proxied"},   {false, nullptr, false, "direct"},
        {true, nullptr, false, "proxied"},   {true, "127.0.0.1", false, "direct"},
        {false, nullptr, true, "proxied"},   {false, "127.0.0.1", true, "direct"},
        {false, "127.0.0.1", false, "direct"}, {false, nullptr, true, "proxied"},
        {false, nullptr, false, "direct"},
    };
    // The upper-case spellings stay unset for the whole test, so only the lower-case ones, changed
    // at each step, can decide.
    ScopedEnv upper("HTTP_PROXY", std::nullopt), upperNo("NO_PROXY", std::nullopt);
    int index = 0;
    for (const Step& k : steps) {
        ScopedEnv http("http_proxy", k.environmentProxy ? std::optional<std::string>(viaProxy) : std::nullopt);
        ScopedEnv noProxy("no_proxy", k.noProxy ? std::optional<std::string>(k.noProxy) : std::nullopt);
        OFHTTPRequest* r = request(origin.url("/p"));
        if (k.callersProxy) {
            r->setProxyHost("127.0.0.1");
            r->setProxyPort(servers.proxy.port());
        }
        r->start();
        // Waiting for each request keeps its variables in place while it runs, since they are
        // restored at the end of the loop's body, and it makes the requests follow one another.
        ASSERT_TRUE(spinUntil([&] { return r->complete() && !r->inProgress(); })) << "step " << index;
        EXPECT_EQ(r->error(), nullptr) << "step " << index;
        EXPECT_EQ(body(r), k.expected) << "step " << index;
        ++index;
    }
}

TEST(OFHTTPRequestProxy, TunnelChallengeForHTTPS) {
    HTTPTestServer secure(true), proxy;
    secure.handle("/s", [](auto&, auto& c) { c.respond(200, "secure"); });
    // What the proxy accepts: "tia:pw" is 6 bytes before encoding.
    const std::string expected = "Basic " + OFHTTPRequest::base64forData(NSData::dataWithBytes("tia:pw", 6));
    std::vector<std::string> offered;
    std::mutex lock;
    // Stands for a proxy that guards its tunnels. It notes what each attempt offered and refuses
    // all but the right login; for that one it sends no reply, and the tunnel opens. The cookie in
    // the refusal is there to be ignored.
    proxy.handle("CONNECT", [&](auto& req, auto& c) {
        std::string sent = req.header("Proxy-Authorization");
        {
            std::lock_guard<std::mutex> g(lock);
            offered.push_back(sent);
        }
        if (sent != expected)
            c.respond(407, "", {{"Proxy-Authenticate", "Basic realm=\"tunnel\""}, {"Set-Cookie", "planted=1; Path=/"}}, true);
    });
    ScopedEnv https("https_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    ScopedEnv noProxy("no_proxy", "");
    // The certificate check is off for all of these requests, so what decides their end is the
    // proxy's challenge alone.
    auto secureRequest = [&](Recorder* rec) {
        OFHTTPRequest* r = request(secure.url("/s"), rec);
        r->setValidatesSecureCertificate(false);
        return r;
    };

    // Nobody to ask: the proxy's refusal is the reply.
    auto* plain = NSCreate<Recorder>();
    OFHTTPRequest* unanswered = secureRequest(plain);
    // With the dialog off the 407 is not an error: the request finishes normally, with the proxy's
    // status as its own.
    unanswered->setShouldPresentProxyAuthenticationDialog(false);
    unanswered->startSynchronous();
    EXPECT_EQ(unanswered->error(), nullptr);
    EXPECT_EQ(unanswered->responseStatusCode(), 407);
    EXPECT_EQ(plain->count("finished"), 1);
    EXPECT_EQ(unanswered->responseCookies()->count(), 0u);  // the proxy speaks for no HTTPS origin

    std::vector<std::string> hosts;
    bool login = false;
    // The text is added to hosts before the answer is chosen, so the size is the number of the
    // current dialog: the first is cancelled, the second gets a wrong password, and the third gets
    // the right one.
    OFAuthenticationDialog::setPresentationHook([&](OFAuthenticationDialog* d) {
        hosts.push_back(d->title() + "|" + d->hostText());
        if (!login) return d->cancelAuthenticationFromDialog();
        d->textFieldInSection(0)->setText("tia");
        d->textFieldInSection(1)->setText(hosts.size() == 2 ? "wrong" : "pw");
        d->loginWithCredentialsFromDialog();
    });
    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* refused = secureRequest(rec);
    refused->start();
    ASSERT_TRUE(spinUntil([&] { return rec->ended() && !refused->inProgress(); }));
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code(), 3);
    // Cancelling the dialog ends the request with one failure of code 3, the same as a login the
    // server refuses.
    EXPECT_EQ(rec->count("failed:3"), 1);

    // A wrong password is asked for again; the right one opens the tunnel.
    login = true;
    auto* rec2 = NSCreate<Recorder>();
    OFHTTPRequest* admitted = secureRequest(rec2);
    admitted->start();
    ASSERT_TRUE(spinUntil([&] { return rec2->ended() && !admitted->inProgress(); }));
    EXPECT_EQ(admitted->error(), nullptr);
    EXPECT_EQ(body(admitted), "secure");
    // The status is the origin's. None of the 407 replies on the way remains visible once the
    // tunnel is open.
    EXPECT_EQ(admitted->responseStatusCode(), 200);
    EXPECT_EQ(admitted->proxyAuthenticationRealm(), "tunnel");
    // One dialog for the refused request and two for the admitted one, whose first password was
    // wrong.
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0], "Login to this secure proxy server.|127.0.0.1");
    {
        std::lock_guard<std::mutex> g(lock);
        // Only a lower bound, as what matters is the last offer: it must be the login that opened
        // the tunnel.
        ASSERT_GE(offered.size(), 2u);
        EXPECT_EQ(offered.back(), expected);
    }
    OFAuthenticationDialog::setPresentationHook(nullptr);
    OFHTTPRequest::clearSession();
}

TEST(OFHTTPRequestTLS, SelfSignedCertificateFailsUnlessValidationIsOff) {
    HTTPTestServer secure(true);
    secure.handle("/s", [](auto&, auto& c) { c.respond(200, "over tls"); });
    // Handshakes under the sanitizers on a loaded machine can pass the
    // support's 5 s time-out; what is judged here is how each one ends.
    auto request = [](const std::string& u, NSObject* delegate = nullptr) {
        OFHTTPRequest* r = httptest::request(u, delegate);
        r->setTimeOutSeconds(60);
        return r;
    };
    OFHTTPRequest* checked = request(secure.url("/s"));
    checked->startSynchronous();
    // With no setting made the certificate is checked, and a self-signed one ends the request with
    // an error that names the SSL problem.
    ASSERT_TRUE(checked->error());
    EXPECT_EQ(checked->error()->code(), 1) << checked->error()->localizedDescription();
    EXPECT_NE(checked->error()->localizedDescription().find("SSL problem"), std::string::npos);
    OFHTTPRequest* trusting = request(secure.url("/s"));
    trusting->setValidatesSecureCertificate(false);
    trusting->startSynchronous();
    EXPECT_EQ(trusting->error(), nullptr);
    EXPECT_EQ(body(trusting), "over tls");
    // The next request to the host takes the trusting one's kept connection
    // record, on the loop and off it: it checks the certificate again.
    for (bool onLoop : {true, false}) {
        auto* rec = NSCreate<Recorder>();
        OFHTTPRequest* again = request(secure.url("/s"), rec);
        if (onLoop) {
            // The two ways of running a request are both tried, because a connection kept by
            // either could be handed on to the next request.
            again->startAsynchronous();
            ASSERT_TRUE(spinUntil([&] { return rec->ended(); }));
        } else {
            again->startSynchronous();
        }
        ASSERT_TRUE(again->error()) << "on the loop: " << onLoop;
        EXPECT_NE(again->error()->localizedDescription().find("SSL problem"), std::string::npos);
        // And one that trusts it again gets through.
        OFHTTPRequest* trustingAgain = request(secure.url("/s"));
        // Besides checking that this request works, it leaves a trusted connection behind again,
        // so the second round of the loop starts from the same state as the first.
        trustingAgain->setValidatesSecureCertificate(false);
        trustingAgain->startSynchronous();
        EXPECT_EQ(body(trustingAgain), "over tls") << "on the loop: " << onLoop;
    }
}

TEST(OFHTTPRequestBandwidth, ThrottleWindowAndUploadReads) {
    OFHTTPRequest::setMaxBandwidthPerSecond(10000);
    // The window is still open and 12,000 bytes are charged against a limit of 10,000. The 2,000
    // too many are a fifth of a second's allowance, so the wake-up time is the window's end plus
    // 0.2 s.
    double windowEnd = NSDate::timeIntervalSinceReferenceDateNow() + 0.5;
    OFHTTPRequest::setBandwidthWindow(windowEnd, 12000);
    OFHTTPRequest::measureBandwidthUsage();
    EXPECT_NEAR(OFHTTPRequest::throttleWakeUpTime(), windowEnd + 0.2, 1e-6);
    EXPECT_TRUE(OFHTTPRequest::isBandwidthThrottled());
    // The limit is now tied to WWAN instead of applying everywhere, and this run is no longer
    // throttled although the number is the same.
    OFHTTPRequest::throttleBandwidthForWWANUsingLimit(10000);
    EXPECT_FALSE(OFHTTPRequest::isBandwidthThrottled());

    // The upload stream's reads: what it asks for and what it charges.
    OFHTTPRequest::setMaxBandwidthPerSecond(0);
    OFHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
    std::string hundred(100, 'h');
    OFInputStream* s = OFInputStream::inputStreamWithData(NSData::dataWithBytes(hundred.data(), hundred.size()), nullptr);
    OFHTTPRequest::setBandwidthWindow(NSDate::timeIntervalSinceReferenceDateNow() + 5, 0);
    std::vector<uint8_t> buffer(32768);
    EXPECT_EQ(s->read(buffer.data(), 32768), 100);
    // The charge is the size that was asked for, 32,768 bytes, and not the 100 that the stream had
    // to give.
    EXPECT_EQ(OFHTTPRequest::bandwidthUsedInLastSecond(), 32768u);
    struct Case {
        unsigned long limit, used;
        std::size_t expected;
    };
    // allowance = a quarter of the limit, or what is left of it, or nothing
    for (Case k : {Case{4000, 0, 1000}, Case{4000, 4500, 1}, Case{200000, 0, 32768}}) {
        OFHTTPRequest::setMaxBandwidthPerSecond(k.limit);
        // The window ends 5 s from now, so it cannot run out between this line and the check and
        // reset the usage.
        OFHTTPRequest::setBandwidthWindow(NSDate::timeIntervalSinceReferenceDateNow() + 5, k.used);
        // A limit of 4,000 allows a quarter, 1,000 bytes. With 4,500 already used the budget is
        // spent, and still 1 byte is allowed. A quarter of 200,000 would be 50,000, so there the
        // 32,768 asked for is the smaller value.
        EXPECT_EQ(s->meteredLength(32768), k.expected) << k.limit;
    }
    // Limit and window belong to the class, not to a request, and would slow down every later test
    // if they stayed.
    OFHTTPRequest::setMaxBandwidthPerSecond(0);
    OFHTTPRequest::setBandwidthWindow(0, 0);
}

TEST(OFHTTPRequestBandwidth, ThrottledDownloadsWaitOutTheWindow) {
    HTTPTestServer server;
    std::string payload(150000, 'p');
    server.handle("/small", [](auto&, auto& c) { c.respond(200, std::string(100, 's')); });
    server.handle("/payload", [&](auto&, auto& c) { c.respond(200, payload); });

    // 12,000 bytes used of a 10,000 limit: nothing more is read until 0.2 s
    // after the window's end.
    OFHTTPRequest::setMaxBandwidthPerSecond(10000);
    double windowEnd = NSDate::timeIntervalSinceReferenceDateNow() + 0.3;
    OFHTTPRequest::setBandwidthWindow(windowEnd, 12000);
    OFHTTPRequest* held = request(server.url("/small"));
    held->startSynchronous();
    // Read from the same clock as the window's end, so the two can be compared directly.
    double heldUntil = NSDate::timeIntervalSinceReferenceDateNow();
    ASSERT_EQ(held->error(), nullptr);
    EXPECT_EQ(body(held), std::string(100, 's'));
    // The lower bound shows that the request waited, with 0.02 s allowed for timing; the upper one
    // shows that it woke up soon after and did not sit out further windows.
    EXPECT_GE(heldUntil, windowEnd + 0.2 - 0.02);
    EXPECT_LT(heldUntil, windowEnd + 2.0);

    // 150 kB at 60 kB a second: the first second's allowance, then a pause
    // per exceeded window.
    OFHTTPRequest::setBandwidthWindow(0, 0);
    // 150,000 bytes at 60,000 a second fill two windows and half of a third, so the download must
    // take noticeably longer than 1.5 s but stay below 6.
    OFHTTPRequest::setMaxBandwidthPerSecond(60000);
    double start = NSClock::monotonic();
    OFHTTPRequest* r = request(server.url("/payload"));
    // A plain reply is asked for, so that the bytes counted by the meter are the 150,000 of the
    // payload.
    r->setAllowCompressedResponse(false);
    r->startSynchronous();
    double took = NSClock::monotonic() - start;
    // Reset before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise leave the limit in force for the tests after it.
    OFHTTPRequest::setMaxBandwidthPerSecond(0);
    OFHTTPRequest::setBandwidthWindow(0, 0);
    ASSERT_EQ(r->error(), nullptr);
    EXPECT_EQ(body(r), payload);
    EXPECT_GT(took, 1.5);
    EXPECT_LT(took, 6.0);
    EXPECT_GT(OFHTTPRequest::averageBandwidthUsedPerSecond(), 0u);

    // Unthrottled, the same download is quick.
    start = NSClock::monotonic();
    OFHTTPRequest* unthrottled = request(server.url("/payload"));
    // Shows that the time taken above came from the throttle and not from the server or the size
    // of the reply.
    unthrottled->startSynchronous();
    EXPECT_EQ(body(unthrottled), payload);
    EXPECT_LT(NSClock::monotonic() - start, 1.0);
}

TEST(OFHTTPRequestBandwidth, ThrottledDownloadsShareTheAllowanceAndCanBeCancelled) {
    HTTPTestServer server;
    std::string payload(60000, 'q');
    server.handle("/payload", [&](auto&, auto& c) { c.respond(200, payload); });
    OFHTTPRequest::setBandwidthWindow(0, 0);
    // Both downloads draw on this one budget: 2 times 60,000 bytes at 40,000 a second is three
    // windows' worth.
    OFHTTPRequest::setMaxBandwidthPerSecond(40000);
    std::vector<Recorder*> recorders;
    std::vector<OFHTTPRequest*> requests;
    double start = NSClock::monotonic();
    for (int i = 0; i < 2; ++i) {
        recorders.push_back(NSCreate<Recorder>());
        requests.push_back(request(server.url("/payload"), recorders.back()));
        requests.back()->setAllowCompressedResponse(false);
        requests.back()->start();
    }
    // Both must end, not just one: a request that used up the whole allowance each time would
    // leave the other waiting.
    ASSERT_TRUE(spinUntil([&] { return recorders[0]->ended() && recorders[1]->ended(); }, 15));
    double took = NSClock::monotonic() - start;
    for (OFHTTPRequest* r : requests) EXPECT_EQ(body(r), payload);
    EXPECT_GT(took, 1.5);  // 120 kB through one 40 kB budget

    // A download held by the throttle still cancels at once.
    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* waiting = request(server.url("/payload"), rec);
    waiting->start();
    // Some bytes have arrived but the limit is still on, so the request is cancelled in the middle
    // of a throttled download.
    ASSERT_TRUE(spinUntil([&] { return waiting->totalBytesRead() > 0; }));
    waiting->cancel();
    // The short limit on this wait is the point of the check: a cancel that took effect only after
    // the throttle let go could miss it.
    ASSERT_TRUE(spinUntil([&] { return rec->ended() && !waiting->inProgress(); }, 2));
    EXPECT_EQ(rec->count("failed:4"), 1);
    OFHTTPRequest::setMaxBandwidthPerSecond(0);
    OFHTTPRequest::setBandwidthWindow(0, 0);
}

TEST(OFHTTPRequestProgress, CountsOneUnitWithoutContentLength) {
    HTTPTestServer server;
    server.handle("/nolength", [](auto&, auto& c) {
        // The reply gives no length, so only the closing of the connection tells the client that
        // the body is complete.
        c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nsome body");
        c.close();
    });
    OFHTTPRequest* r = request(server.url("/nolength"));
    r->startSynchronous();
    EXPECT_EQ(body(r), "some body");
    EXPECT_FALSE(r->showAccurateProgress());  // switched to counting the request as one unit
}

TEST(OFAuthenticationDialog, AsksForServerCredentialsWhenAllowed) {
    OFHTTPRequest::clearSession();
    HTTPTestServer server;
    // Lets in only "kim:pw" and answers anything else with a Basic challenge, so the request
    // succeeds only with what the dialog supplies.
    server.handle("/basic", [](auto& req, auto& c) {
        if (req.header("Authorization") == "Basic " + OFHTTPRequest::base64forData(NSData::dataWithBytes("kim:pw", 6)))
            c.respond(200, "in");
        else
            c.respond(401, "", {{"WWW-Authenticate", "Basic realm=\"members\""}});
    });
    server.handle("/ntlm", [](auto&, auto& c) { c.respond(401, "", {{"WWW-Authenticate", "NTLM"}}); });
    std::vector<std::string> seen;
    OFAuthenticationDialog::setPresentationHook([&](OFAuthenticationDialog* d) {
        // One line for each dialog: the number of sections, the first header, the last footer, the
        // title and the host. The last footer is found from the number of sections, as that
        // differs between the schemes.
        seen.push_back(std::to_string(d->numberOfSections()) + "|" + d->titleForHeaderInSection(0) + "|" +
                       d->titleForFooterInSection(d->numberOfSections() - 1) + "|" + d->title() + "|" + d->hostText());
        // The NTLM dialog has one section more than the Basic one, and that alone tells the
        // function which request it is answering.
        if (d->numberOfSections() == 3) {
            d->cancelAuthenticationFromDialog();
            return;
        }
        d->textFieldInSection(0)->setText("kim");
        d->textFieldInSection(1)->setText("pw");
        d->loginWithCredentialsFromDialog();
    });
    OFHTTPRequest* r = request(server.url("/basic"));
    // Has to be switched on here for a server's 401, whereas the proxy tests above got their
    // dialog without asking for it.
    r->setShouldPresentAuthenticationDialog(true);
    r->start();
    ASSERT_TRUE(spinUntil([&] { return r->complete() && !r->inProgress(); }));
    EXPECT_EQ(r->error(), nullptr);
    EXPECT_EQ(body(r), "in");
    // The name typed into the dialog ends up on the request itself.
    EXPECT_EQ(r->username(), "kim");

    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* n = request(server.url("/ntlm"), rec);
    n->setShouldPresentAuthenticationDialog(true);
    n->start();
    ASSERT_TRUE(spinUntil([&] { return rec->ended(); }));
    // The cancelled NTLM dialog ends its request with code 3, as the proxy dialog's Cancel does.
    EXPECT_EQ(rec->count("failed:3"), 1);
    ASSERT_EQ(seen.size(), 2u);
    // Basic over plain HTTP brings the warning about the clear password, with the realm as header.
    // The NTLM challenge names no realm, so its header is empty, and its footer says the password
    // is sent securely.
    EXPECT_EQ(seen[0], "2|members|Password will be sent in the clear.|Login to this secure server.|127.0.0.1");
    EXPECT_EQ(seen[1], "3||Password will be sent securely.|Login to this secure server.|127.0.0.1");
    // The function refers to the list declared in this test and must not outlive it.
    OFAuthenticationDialog::setPresentationHook(nullptr);
    OFHTTPRequest::clearSession();
}

}  // namespace http_request_features_test
