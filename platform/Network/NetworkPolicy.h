#pragma once
// Which hosts the process may connect to. With BIRD_NETWORK=loopback in the
// environment (the tests set it, and a player may) nothing leaves the machine:
// only loopback names and addresses are connected to, and other names are not
// even looked up. Without it every host is allowed.
#include <string>

class NetworkPolicy {
public:
    static constexpr const char* kVariable = "BIRD_NETWORK";

    static bool loopbackOnly();
    // True for "localhost", 127.0.0.0/8 and ::1 (with or without brackets).
    static bool isLoopbackHost(const std::string& host);
    // Whether a connection to `host` may be made; a refusal is logged once per host.
    static bool allowsHost(const std::string& host);
    // The same for the host of a URL; a URL whose host cannot be read is refused
    // when only loopback is allowed.
    static bool allowsURL(const std::string& url);
};
