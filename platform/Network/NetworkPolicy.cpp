/*
 * Decides whether a host may be connected to, from an environment variable and the host's text
 * alone, without a name lookup. A URL is reduced to its host by libcurl's parser and then takes
 * the same path as a bare host. The set of hosts already logged is shared by all callers under a
 * lock.
 */
#include "NetworkPolicy.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <strings.h>

#include <cstdlib>
#include <mutex>
#include <set>

#include "Foundation/NSLog.h"

bool NetworkPolicy::loopbackOnly() {
    // Read anew on each call, so a change to the environment takes effect at the next check.
    const char* value = std::getenv(kVariable);
    return value && strcasecmp(value, "loopback") == 0;
}

bool NetworkPolicy::isLoopbackHost(const std::string& host) {
    std::string h = host;
    // Strips the brackets of a URL's IPv6 host, as inet_pton does not accept them: "[::1]" becomes
    // "::1".
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (strcasecmp(h.c_str(), "localhost") == 0 || strcasecmp(h.c_str(), "localhost.") == 0) return true;
    // Only a literal address counts: "127.0.0.1.example" is a name like any other.
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool NetworkPolicy::allowsHost(const std::string& host) {
    if (!loopbackOnly() || isLoopbackHost(host)) return true;
    static std::mutex lock;
    static std::set<std::string>* told = new std::set<std::string>;  // kept past exit: threads may still ask
    std::lock_guard<std::mutex> hold(lock);
    // insert reports true only for a host not yet in the set, which limits the log to one line
    // each.
    if (told->insert(host).second)
        NSLog("NetworkPolicy: not connecting to \"%s\": %s=loopback keeps every connection on this machine", host,
              kVariable);
    return false;
}

bool NetworkPolicy::allowsURL(const std::string& url) {
    if (!loopbackOnly()) return true;
    std::string host;
    if (CURLU* u = curl_url()) {
        char* h = nullptr;
        if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h)
            host = h;
        curl_free(h);
        curl_url_cleanup(u);
    }
    return allowsHost(host.empty() ? url : host);
}
