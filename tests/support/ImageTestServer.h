#pragma once
// A loopback server of pictures for the image view's tests, over
// HTTPTestServer:
//   /pic/NAME      a PNG of the colour and size given by addPicture
//   /held/NAME     the same picture, answered only once release() is called
//                  (or the server stops), so a test can act while it waits
//   /notpng        200 with bytes that are no image
//   anything else  404
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "HTTPTestServer.h"

class ImageTestServer {
public:
    ImageTestServer();
    ~ImageTestServer();
    ImageTestServer(const ImageTestServer&) = delete;
    ImageTestServer& operator=(const ImageTestServer&) = delete;

    // A solid picture of w x h pixels, served under NAME.
    void addPicture(const std::string& name, int w, int h, unsigned char r, unsigned char g, unsigned char b);
    std::string url(const std::string& path) const { return http_.url(path); }
    // Requests that reached a path ("/pic/NAME", "/held/NAME", ...).
    int hits(const std::string& path) const { return http_.hits(path); }
    // How many /held/ requests are waiting now.
    int waiting() const;
    // Lets every waiting /held/ request answer.
    void release();

private:
    void servePicture(const std::string& name, HTTPTestServer::Connection& c);

    mutable std::mutex lock_;
    std::condition_variable cv_;
    std::map<std::string, std::string> pictures_;
    int waiting_ = 0;
    bool released_ = false;
    // Last, so that its threads stop before the state they wait on goes.
    HTTPTestServer http_;
};
