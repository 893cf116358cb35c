/*
 * Answers version questions from the system version or an override, and reaches object properties
 * through selectors looked up by name. Each version test parses the version once and keeps its
 * answer until the reset clears it. Property writes reuse the path reader to find the owner of the
 * last name, and the two fallback functions try a second path when the first fails.
 */
#include "OFVersionUtilities.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <optional>

#include "Foundation/NSObject.h"
#include "UIKit/UIDevice.h"

namespace {

struct Version {
    int major = 0, minor = 0;
    std::string first;
};

std::string gVersionOverride;

// "4.1.3" gives first "4", major 4 and minor 1, as atoi stops at the second dot. Without a dot the
// whole text is the major part and minor stays 0.
Version currentVersion() {
    std::string v = gVersionOverride.empty() ? UIDevice::currentDevice()->systemVersion() : gVersionOverride;
    Version out;
    std::size_t dot = v.find('.');
    out.first = v.substr(0, dot);
    out.major = std::atoi(out.first.c_str());
    if (dot != std::string::npos) out.minor = std::atoi(v.c_str() + dot + 1);
    return out;
}

// Computed on first use; a race only computes the same answer twice.
struct Remembered {
    bool computed = false;
    bool value = false;
    template <class F>
    bool get(F f) {
        if (!computed) {
            value = f(currentVersion());
            computed = true;
        }
        return value;
    }
};

Remembered g4_1, g4, g3_2, g3, g2;

// Index 3 is the first letter after "set", so "title" becomes "setTitle:".
SEL setterFor(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string s = "set" + name;
    s[3] = char(std::toupper(static_cast<unsigned char>(s[3])));
    return sel(s + ":");
}

// The method must take no arguments, because OFTryGet() calls it with none. The lookup comes after
// respondsToSelector(), so it has a method to return.
SEL getterFor(NSObject* object, const std::string& name) {
    SEL s = sel(name);
    return s && object->respondsToSelector(s) && object->getClass()->lookup(s)->argumentCount == 0 ? s : nullptr;
}

}  // namespace

bool OFIsSystemVersion4_1OrLater() {
    // Minor counts only within major 4: 4.0 fails, 4.1 and 5.0 pass.
    return g4_1.get([](const Version& v) { return (v.major == 4 && v.minor > 0) || v.major > 4; });
}
bool OFIsSystemVersion4OrLater() {
    return g4.get([](const Version& v) { return v.major > 3; });
}
bool OFIsSystemVersion3_2OrLater() {
    return g3_2.get([](const Version& v) { return (v.major == 3 && v.minor > 1) || v.major > 3; });
}
bool OFIsSystemVersion3OrLater() {
    return g3.get([](const Version& v) { return v.major > 2; });
}
bool OFIsSystemVersion2() {
    return g2.get([](const Version& v) { return v.first == "2"; });
}
void OFResetSystemVersionTests(const std::string& versionOverride) {
    gVersionOverride = versionOverride;
    // Every remembered answer must be cleared together with the override change, or some tests
    // would still answer for the former version.
    g4_1 = g4 = g3_2 = g3 = g2 = Remembered();
}

std::string OFHardwareModelString() {
    // The device profile carries the phone's hardware name; the kernel's
    // machine name stands in when a profile has none.
    std::string machine = UIDevice::profile().machine;
    if (!machine.empty()) return machine;
    utsname u{};
    if (uname(&u) != 0) return "";
    return u.machine;
}

// Walks the path one name at a time: "a.b" calls a on the receiver, then b on the result. On
// failure outObject is left untouched.
bool OFTryGet(NSObject* receiver, const std::string& path, NSObject** outObject) {
    NSObject* current = receiver;
    std::size_t start = 0;
    for (;;) {
        if (!current) return false;
        std::size_t dot = path.find('.', start);
        std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        SEL getter = getterFor(current, name);
        if (!getter) return false;
        NSArg result = current->performSelector(getter);
        auto* object = std::get_if<NSObject*>(&result);
        // A result that is not an object counts as null. In mid-path that fails on the next round;
        // at the end it returns true with null.
        current = object ? *object : nullptr;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (outObject) *outObject = current;
    return true;
}

bool OFTrySet(NSObject* receiver, const std::string& path, NSObject* value) {
    NSObject* target = receiver;
    std::string last = path;
    std::size_t dot = path.rfind('.');
    if (dot != std::string::npos) {
        // For "a.b.c" this reads "a.b" and leaves "c" for the setter. A null owner is a failure
        // here, although OFTryGet() accepts null as a last value.
        if (!OFTryGet(receiver, path.substr(0, dot), &target) || !target) return false;
        last = path.substr(dot + 1);
    }
    if (!target) return false;
    SEL setter = setterFor(last);
    if (!setter || !target->respondsToSelector(setter) || target->getClass()->lookup(setter)->argumentCount != 1)
        return false;
    target->performSelector(setter, NSArg(value));
    return true;
}

NSObject* OFTryGetElseGet(NSObject* receiver, const std::string& path, const std::string& elsePath) {
    NSObject* out = nullptr;
    // A first path that is readable but holds null ends the search; the second path is not tried.
    if (OFTryGet(receiver, path, &out)) return out;
    if (OFTryGet(receiver, elsePath, &out)) return out;
    return nullptr;
}

bool OFTrySetElseSet(NSObject* receiver, const std::string& path, NSObject* value, const std::string& elsePath,
                     NSObject* elseValue) {
    // elseValue is written only when the first path could not be set.
    return OFTrySet(receiver, path, value) || OFTrySet(receiver, elsePath, elseValue);
}
