#pragma once
// The log: one line per call, to standard error unless a sink is installed.
// Tests install a capture to read what was logged.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSStringFormat.h"

void NSLogLine(const std::string& line);

template <class... A>
void NSLog(std::string_view fmt, const A&... args) {
    NSLogLine(NSFormat(fmt, args...));
}

// Replaces the sink; an empty function restores standard error. Answers the previous sink.
using NSLogSink = std::function<void(const std::string&)>;
NSLogSink NSLogSetSink(NSLogSink sink);

// Collects every line logged while it lives (from any thread), then restores the previous sink.
class NSLogCapture {
public:
    NSLogCapture();
    ~NSLogCapture();
    NSLogCapture(const NSLogCapture&) = delete;
    NSLogCapture& operator=(const NSLogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;  // some line contains the text
    void clear();

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    NSLogSink previous_;
};
