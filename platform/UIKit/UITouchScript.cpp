/*
 * Turns lines of text into touch events and plays them into a UITouchInput frame by frame. An
 * ordinary file is parsed whole by load, while a pipe stays open and deliverUpTo draws lines from
 * it as frames pass. Both ways share parseLine and fill events_, in which next_ marks the first
 * event not yet delivered. The list must stay in frame order, because delivery stops at the first
 * event of a later frame.
 */
#include "UIKit/UITouchScript.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "Foundation/NSFileIO.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSStringUtilities.h"
#include "UIKit/UITouchInput.h"

namespace {
bool phaseNamed(const std::string& word, UITouchScript::Phase& phase) {
    static const struct {
        const char* long_;
        const char* short_;
        UITouchScript::Phase phase;
    } names[] = {{"began", "b", UITouchScript::Phase::Began},
                 {"moved", "m", UITouchScript::Phase::Moved},
                 {"ended", "e", UITouchScript::Phase::Ended},
                 {"cancelled", "c", UITouchScript::Phase::Cancelled}};
    for (const auto& n : names)
        if (word == n.long_ || word == n.short_) {
            phase = n.phase;
            return true;
        }
    return false;
}

// A whole token as a finite number, nothing left over.
bool number(const std::string& token, double& out) {
    std::size_t i = 0;
    // The self-comparison rejects NaN, and the limits reject infinities and keep the later casts
    // to long in range.
    return NSStr::scanDouble(token, i, out) && i == token.size() && out == out && out < 1e9 && out > -1e9;
}
}  // namespace

bool UITouchScript::parseLine(const std::string& line, Event& e, bool& skip, const char** why) {
    std::string trimmed = NSStr::trimWhitespace(line);
    skip = trimmed.empty() || trimmed[0] == '#';
    if (skip) return true;
    std::istringstream fields(trimmed);
    // One slot more than the five fields, so that an extra word is noticed: six words give n = 6
    // and the line is refused.
    std::string f[6];
    int n = 0;
    while (n < 6 && fields >> f[n]) ++n;
    *why = "expected: frame phase id x y";
    // The reason is set ahead of each check and is left over after success, so it means something
    // only when the answer is false.
    if (n != 5) return false;
    e = Event{};
    double frame, finger, x, y;
    *why = "bad frame";
    // The cast drops any fraction, so 2.5 becomes 2, differs from the field and is refused; 2.0
    // passes.
    if (!number(f[0], frame) || frame < 0 || frame != static_cast<long>(frame)) return false;
    *why = "unknown phase";
    if (!phaseNamed(f[1], e.phase)) return false;
    *why = "bad finger id";
    if (!number(f[2], finger) || finger != static_cast<long>(finger)) return false;
    *why = "bad point";
    if (!number(f[3], x) || !number(f[4], y)) return false;
    e.frame = static_cast<long>(frame);
    e.finger = static_cast<long>(finger);
    e.point = CGPointMake(static_cast<float>(x), static_cast<float>(y));
    return true;
}

bool UITouchScript::parse(const std::string& text, std::string* error) {
    events_.clear();
    next_ = 0;
    down_.clear();
    // Editors on some systems begin a UTF-8 file with a byte-order mark.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(text.compare(0, 3, kByteOrderMark) == 0 ? text.substr(3) : text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const char* why) {
        if (error) *error = NSFormat("touch script line %d: %s", lineNumber, why);
        // A script with one bad line plays nothing, not even the good lines before it.
        events_.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        Event e{};
        bool skip = false;
        const char* why = "";
        if (!parseLine(line, e, skip, &why)) return fail(why);
        if (skip) continue;
        // Equal frames are allowed and keep the order of their lines.
        if (!events_.empty() && e.frame < events_.back().frame) return fail("frames must not go back");
        events_.push_back(e);
    }
    return true;
}

bool UITouchScript::load(const std::string& path, std::string* error) {
    struct stat st{};
    // A pipe is told apart before reading, since reading it whole would wait until the writer
    // closes it. Opening it also waits, until a program opens the other end for writing.
    if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        events_.clear();
        next_ = 0;
        down_.clear();
        if (stream_) std::fclose(stream_);
        stream_ = std::fopen(path.c_str(), "r");
        if (!stream_) {
            // Copied at once, as building the message may change errno.
            const int why = errno;
            if (error) *error = "cannot read the touch script " + path + ": " + std::strerror(why);
            return false;
        }
        return true;
    }
    std::string text;
    // Cleared so that a failure which leaves it at 0 can be told from a system error; it is then
    // reported as the size limit.
    errno = 0;
    if (!NSReadWholeFile(path, text, 16u << 20)) {
        const int why = errno;
        if (error) *error = "cannot read the touch script " + path + ": " + (why ? std::strerror(why) : "larger than 16 MiB");
        return false;
    }
    return parse(text, error);
}

UITouchScript::~UITouchScript() {
    if (stream_) std::fclose(stream_);
}

void UITouchScript::readStreamPast(long frame) {
    // What was delivered is not kept: a long play must not grow the list.
    if (next_ == events_.size()) {
        events_.clear();
        next_ = 0;
    }
    char buffer[256];
    // Waits in fgets until an event beyond the frame arrives, the only proof that the frame is
    // complete. For frame 5, lines for 5, 5 and 7 are all read; the 7 stays in the list, and frame
    // 6 then needs no reading.
    while (stream_ && (events_.empty() || events_.back().frame <= frame)) {
        if (!std::fgets(buffer, sizeof buffer, stream_)) {
            std::fclose(stream_);
            // A null stream ends the waiting for good and lets finished() turn true once the
            // remaining events are delivered.
            stream_ = nullptr;
            break;
        }
        Event e{};
        bool skip = false;
        const char* why = "";
        if (!parseLine(buffer, e, skip, &why)) {
            NSLog("UITouchScript: a line from the pipe is passed over: %s", why);
            // One bad line does not end a running play, unlike in parse, where it refuses the
            // whole text.
            continue;
        }
        if (skip) continue;
        if (!events_.empty() && e.frame < events_.back().frame) {
            NSLog("UITouchScript: a line from the pipe is passed over: frames must not go back");
            continue;
        }
        events_.push_back(e);
    }
}

void UITouchScript::deliverUpTo(long frame, UITouchInput& input, double time) {
    if (stream_) readStreamPast(frame);
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Event& e = events_[next_++];
        // The first number differs from the mouse finger's, so a scripted finger and the mouse can
        // be down together.
        UITouchInput::FingerID id{1, e.finger};
        CGPoint p = windowPointForLandscape(e.point);
        // This is the script's own record, not the input's: a finger the input refused still
        // counts as down here, and its later moves are passed on for the input to ignore.
        bool isDown = down_.count(e.finger) != 0;
        switch (e.phase) {
            case Phase::Began:
                if (isDown) break;
                down_.insert(e.finger);
                input.touchDown(id, p, time);
                break;
            case Phase::Moved:
                if (isDown) input.touchMove(id, p, time);
                break;
            case Phase::Ended:
            case Phase::Cancelled:
                if (!isDown) break;
                down_.erase(e.finger);
                if (e.phase == Phase::Ended)
                    input.touchUp(id, p, time);
                else
                    input.touchCancel(id, time);
                break;
        }
        // Each phase change goes out as the platform would send it.
        input.flush();
    }
}
