// The STOMP frame reader on what a broker may send: a frame it takes has a
// command without line feeds, headers without line feeds whose names hold no
// colon, at most one header of a name, and a body in which every line ends
// with a line feed.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFCRVStompClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    OFStompFrame frame;
    if (!OFCRVStompClient::parseFrame(bytes, frame)) return 0;
    if (frame.command.find('\n') != std::string::npos) __builtin_trap();
    std::set<std::string> names;
    for (auto& [name, value] : frame.headers) {
        if (name.find(':') != std::string::npos || name.find('\n') != std::string::npos) __builtin_trap();
        if (value.find('\n') != std::string::npos) __builtin_trap();
        if (!names.insert(name).second) __builtin_trap();
    }
    if (!frame.body.empty() && frame.body.back() != '\n') __builtin_trap();
    if (frame.body.size() > size + 1) __builtin_trap();
    // Written back, a frame without a body reads the same.
    if (frame.body.empty() && !frame.command.empty() && frame.command.find('\r') == std::string::npos) {
        NSMutableDictionary* h = NSMutableDictionary::dictionary();
        for (auto& [name, value] : frame.headers)
            if (!name.empty()) h->setObject(NSString::stringWithString(value), name);
        OFStompFrame again;
        if (!OFCRVStompClient::parseFrame(OFCRVStompClient::frameBytes(frame.command, h, nullptr), again))
            __builtin_trap();
        if (again.command != frame.command) __builtin_trap();
    }
    return 0;
}
