// The poller's last seen id on untrusted resource ids (one a line): only a
// whole number higher than the last seen one moves it, to that number; an
// id that is not a number counts as 0 and leaves it; every resource is kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFChatMessage.h"
#include "OFPollerResourceType.h"

namespace {

bool plainDigits(const std::string& s) {
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool hasDigit(const std::string& s) {
    for (char c : s)
        if (c >= '0' && c <= '9') return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    OFPollerResourceType* type = NSMakeAutoreleased<OFPollerResourceType>(
        [](OFPollerResourceType* t) { return t->initWithName("chat_message", "fuzz"); });
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t added = 0;
    for (size_t from = 0; from <= text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string id = text.substr(from, end - from);
        from = end + 1;
        OFChatMessage* message = NSCreate<OFChatMessage>();
        message->setResourceId(id);
        const int64_t before = type->lastSeenId();
        type->addResource(message);
        ++added;
        const int64_t after = type->lastSeenId();
        if (after < before) __builtin_trap();
        if (after != before && after != std::strtoll(id.c_str(), nullptr, 10)) __builtin_trap();
        if (!hasDigit(id) && after != before) __builtin_trap();
        if (plainDigits(id) && std::strtoll(id.c_str(), nullptr, 10) > before && after == before) __builtin_trap();
    }
    if (type->newResources()->count() != added) __builtin_trap();
    return 0;
}
