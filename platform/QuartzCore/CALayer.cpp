#include "QuartzCore/CALayer.h"

#include <algorithm>
#include <atomic>

NS_IMPLEMENT_CLASS(CALayer, NSObject)

namespace {
std::atomic<uint64_t> g_nextSerial{1};
}

CALayer::CALayer() : serial_(g_nextSerial++) {}

void CALayer::setOpacity(float opacity) { opacity_ = opacity >= 0 ? std::min(opacity, 1.0f) : 0.0f; }

void CALayer::setContents(std::vector<uint8_t> pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4) {
        pixels.clear();
        width = height = 0;
    }
    contents_ = std::move(pixels);
    contentsWidth_ = width;
    contentsHeight_ = height;
    ++contentsVersion_;
}
