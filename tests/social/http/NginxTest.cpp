// The engine against nginx, the web server people really run: kept-alive
// connections, gzip, ranges for a resumed download, Basic authentication and
// redirects (including one that never ends).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Foundation/NSPathUtilities.h"
#include "HTTPTestSupport.h"
#include "NginxTestServer.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace nginx_test {

using namespace httptest;

TEST(OFHTTPRequestNginx, KeepAliveGzipRangesAuthAndRedirects) {
    NginxTestServer nginx;
    ASSERT_TRUE(nginx.available()) << nginx.problem();

    OFHTTPRequest* a = request(nginx.url("/files/a.txt"));
    a->startSynchronous();
    OFHTTPRequest* b = request(nginx.url("/files/a.txt"));
    b->startSynchronous();
    ASSERT_EQ(a->error(), nullptr);
    EXPECT_EQ(body(b), "hello from nginx\n");
    EXPECT_TRUE(a->connectionCanBeReused());
    EXPECT_EQ(a->connectionID(), b->connectionID());

    std::ifstream in(nginx.filesDirectory() + "/big.txt", std::ios::binary);
    std::string big((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    OFHTTPRequest* gz = request(nginx.url("/files/big.txt"));
    gz->startSynchronous();
    EXPECT_TRUE(gz->isResponseCompressed());
    EXPECT_LT(gz->rawResponseData()->length(), big.size() / 4);
    EXPECT_EQ(body(gz), big);

    // A resumed download: the first part already on disk, nginx sends the rest.
    std::string dir = NSTemporaryDirectory() + "/nginx-download";
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir + "/big.partial", std::ios::binary) << big.substr(0, 1000);
    }
    OFHTTPRequest* resume = request(nginx.url("/files/big.txt"));
    resume->setAllowCompressedResponse(false);
    resume->setDownloadDestinationPath(dir + "/big.txt");
    resume->setTemporaryFileDownloadPath(dir + "/big.partial");
    resume->setAllowResumeForFileDownloads(true);
    resume->startSynchronous();
    EXPECT_EQ(resume->responseStatusCode(), 206);
    EXPECT_EQ(resume->partialDownloadSize(), 1000u);
    std::ifstream got(dir + "/big.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>()), big);
    std::filesystem::remove_all(dir);

    OFHTTPRequest* denied = request(nginx.url("/protected/secret.txt"));
    denied->startSynchronous();
    EXPECT_EQ(denied->responseStatusCode(), 401);
    OFHTTPRequest* allowed = request(nginx.url("/protected/secret.txt"));
    allowed->setUsername("ann");
    allowed->setPassword("secret");
    allowed->startSynchronous();
    EXPECT_EQ(allowed->responseStatusCode(), 200);
    EXPECT_EQ(body(allowed), "the secret\n");
    OFHTTPRequest::clearSession();

    OFHTTPRequest* moved = request(nginx.url("/moved"));
    moved->startSynchronous();
    EXPECT_EQ(body(moved), "hello from nginx\n");
    EXPECT_EQ(moved->redirectCount(), 1);
    OFHTTPRequest* loop = request(nginx.url("/loop"));
    loop->startSynchronous();
    ASSERT_TRUE(loop->error());
    EXPECT_EQ(loop->error()->code(), 9);
}

}  // namespace nginx_test
