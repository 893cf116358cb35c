/*
 * Sets up libcurl and the process's SIGPIPE handling once, however many threads call in.
 */
#include "Network/CurlGlobal.h"

#include <curl/curl.h>
#include <signal.h>

#include <mutex>

void CurlGlobal::setUp() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        struct sigaction current {};
        // With SA_SIGINFO the handler sits in sa_sigaction, so sa_handler can be compared with
        // SIG_DFL only when that flag is absent.
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGPIPE, &ignore, nullptr);
        }
    });
}
