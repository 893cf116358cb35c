// The "Set-Cookie" reader on untrusted values: a cookie it keeps has a name,
// a path starting with "/", and a domain that covers the host that sent it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSURL.h"
#include "Network/NSHTTPCookie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::string value(reinterpret_cast<const char*>(data), size);
    NSHTTPCookie* c = NSHTTPCookie::cookieFromSetCookieValue(value, "www.example.com", "/a/b/c");
    if (!c) return 0;
    if (c->name().empty() || c->path().empty() || c->path()[0] != '/') __builtin_trap();
    const std::string& d = c->domain();
    bool covers = d == "www.example.com" || d == ".www.example.com" || d == ".example.com";
    if (!covers) __builtin_trap();
    c->matchesURL(NSURL::URLWithString("http://www.example.com/a/b"));
    return 0;
}
