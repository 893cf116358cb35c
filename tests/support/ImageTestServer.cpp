/*
 * Answers picture requests from one catch-all handler that tells paths apart by prefix. Pictures
 * are encoded when the test adds them, and requests only copy the stored bytes. The test's thread
 * and the handler share the picture map, the waiting count and the release flag, all under one
 * mutex.
 */
#include "ImageTestServer.h"

#include "ImageFixtures.h"

ImageTestServer::ImageTestServer() {
    http_.handleUnknown([this](const HTTPTestServer::Request& req, HTTPTestServer::Connection& c) {
        if (req.path.rfind("/pic/", 0) == 0) {
            servePicture(req.path.substr(5), c);
        } else if (req.path.rfind("/held/", 0) == 0) {
            {
                // Only release() notifies cv_, so the 20 ms steps are what lets a held request
                // notice the server stopping. The block drops the lock before servePicture, which
                // takes the same mutex and would deadlock.
                std::unique_lock<std::mutex> g(lock_);
                ++waiting_;
                while (!released_ && !c.stopping()) cv_.wait_for(g, std::chrono::milliseconds(20));
                --waiting_;
            }
            if (!c.stopping()) servePicture(req.path.substr(6), c);
        } else if (req.path == "/notpng") {
            c.respond(200, "<html>no picture here</html>", {{"Content-Type", "image/png"}});
        } else {
            c.respond(404, "not found");
        }
    });
}

ImageTestServer::~ImageTestServer() { release(); }

void ImageTestServer::addPicture(const std::string& name, int w, int h, unsigned char r, unsigned char g,
                                 unsigned char b) {
    fixtures::PNGLayout layout;
    layout.width = w;
    layout.height = h;
    // Four bytes per pixel, widened before multiplying: 2 x 3 pixels need 24 bytes.
    layout.rows.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < layout.rows.size(); i += 4) {
        layout.rows[i] = r;
        layout.rows[i + 1] = g;
        layout.rows[i + 2] = b;
        layout.rows[i + 3] = 255;
    }
    const std::vector<uint8_t> png = fixtures::encodePNG(layout);
    std::lock_guard<std::mutex> guard(lock_);
    pictures_[name] = std::string(png.begin(), png.end());
}

void ImageTestServer::servePicture(const std::string& name, HTTPTestServer::Connection& c) {
    std::string body;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = pictures_.find(name);
        if (it == pictures_.end()) {
            c.respond(404, "no such picture");
            return;
        }
        body = it->second;
    }
    c.respond(200, body, {{"Content-Type", "image/png"}});
}

int ImageTestServer::waiting() const {
    std::lock_guard<std::mutex> g(lock_);
    return waiting_;
}

void ImageTestServer::release() {
    {
        std::lock_guard<std::mutex> g(lock_);
        // Not set back anywhere, so held requests that come later answer at once.
        released_ = true;
    }
    cv_.notify_all();
}
