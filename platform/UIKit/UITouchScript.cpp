#include "UIKit/UITouchScript.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include "Foundation/NSFileIO.h"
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
    return NSStr::scanDouble(token, i, out) && i == token.size() && out == out && out < 1e9 && out > -1e9;
}
}  // namespace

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
        events_.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::string trimmed = NSStr::trimWhitespace(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::istringstream fields(trimmed);
        std::string f[6];
        int n = 0;
        while (n < 6 && fields >> f[n]) ++n;
        if (n != 5) return fail("expected: frame phase id x y");
        Event e{};
        double frame, finger, x, y;
        if (!number(f[0], frame) || frame < 0 || frame != static_cast<long>(frame)) return fail("bad frame");
        if (!phaseNamed(f[1], e.phase)) return fail("unknown phase");
        if (!number(f[2], finger) || finger != static_cast<long>(finger)) return fail("bad finger id");
        if (!number(f[3], x) || !number(f[4], y)) return fail("bad point");
        e.frame = static_cast<long>(frame);
        e.finger = static_cast<long>(finger);
        e.point = CGPointMake(static_cast<float>(x), static_cast<float>(y));
        if (!events_.empty() && e.frame < events_.back().frame) return fail("frames must not go back");
        events_.push_back(e);
    }
    return true;
}

bool UITouchScript::load(const std::string& path, std::string* error) {
    std::string text;
    errno = 0;
    if (!NSReadWholeFile(path, text, 16u << 20)) {
        const int why = errno;
        if (error) *error = "cannot read the touch script " + path + ": " + (why ? std::strerror(why) : "larger than 16 MiB");
        return false;
    }
    return parse(text, error);
}

void UITouchScript::deliverUpTo(long frame, UITouchInput& input, double time) {
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Event& e = events_[next_++];
        UITouchInput::FingerID id{1, e.finger};
        CGPoint p = windowPointForLandscape(e.point);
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
