#pragma once
// What every user of libcurl in the process needs once, before its first
// transfer: the library's global set-up, and broken pipes turned from a
// signal that ends the process into an error the transfer reports. A write
// to a server that has hung up (OpenSSL writes with write(2)) must never end
// the game; libcurl only ignores SIGPIPE around its own calls when it may use
// signals, which CURLOPT_NOSIGNAL forbids.
class CurlGlobal {
public:
    // Once per process; thread-safe. A SIGPIPE handler the program installed
    // itself is left alone.
    static void setUp();
};
