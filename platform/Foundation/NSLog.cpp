/*
 * Lines go to one process-wide sink, or to standard error while none is set. A capture swaps in a
 * sink that appends to its own list and puts the earlier one back on destruction, so nested
 * captures must end in reverse order of creation.
 */
#include "Foundation/NSLog.h"

#include <cstdio>

namespace {
std::mutex& sinkLock() {
    static std::mutex m;
    return m;
}
NSLogSink& sink() {
    static NSLogSink s;
    return s;
}
}  // namespace

void NSLogLine(const std::string& line) {
    NSLogSink current;
    {
        // The sink is copied under the lock and called after it is dropped, so a sink may itself
        // log or change the sink without deadlock.
        std::lock_guard g(sinkLock());
        current = sink();
    }
    if (current) {
        current(line);
        return;
    }
    std::string text = line;
    if (text.empty() || text.back() != '\n') text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

NSLogSink NSLogSetSink(NSLogSink s) {
    std::lock_guard g(sinkLock());
    NSLogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

NSLogCapture::NSLogCapture() {
    previous_ = NSLogSetSink([this](const std::string& line) {
        std::lock_guard g(lock_);
        lines_.push_back(line);
    });
}

NSLogCapture::~NSLogCapture() { NSLogSetSink(std::move(previous_)); }

std::vector<std::string> NSLogCapture::lines() const {
    std::lock_guard g(lock_);
    return lines_;
}

bool NSLogCapture::contains(const std::string& text) const {
    std::lock_guard g(lock_);
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void NSLogCapture::clear() {
    std::lock_guard g(lock_);
    lines_.clear();
}
