// The HTTP engine beside curl's own command-line tool on the same loopback
// server: 1,000 small GETs over one kept-alive connection, and 100 downloads
// of 1 MB. The curl runs fetch the same URLs in one process (so curl keeps its
// connection too); their time includes starting the tool once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "HTTPTestServer.h"
#include "OFHTTPRequest.h"

namespace {
HTTPTestServer& server() {
    static HTTPTestServer* s = [] {
        auto* srv = new HTTPTestServer();
        srv->handle("/small", [](auto&, auto& c) { c.respond(200, "small reply"); });
        static const std::string mega(1 << 20, 'm');
        srv->handle("/mega", [](auto&, auto& c) { c.respond(200, mega); });
        return srv;
    }();
    return *s;
}

void fetch(const std::string& url, std::size_t expect, benchmark::State& state) {
    NSAutoreleasePool pool;
    OFHTTPRequest* r = OFHTTPRequest::requestWithURL(NSURL::URLWithString(url));
    r->setAllowCompressedResponse(false);
    r->startSynchronous();
    if (r->error() || r->rawResponseData()->length() != expect) state.SkipWithError("request failed");
}

void curlRun(const std::string& url, int count, benchmark::State& state) {
    std::string config = "/tmp/bench_http_curl_" + std::to_string(::getpid()) + ".conf";
    {
        std::ofstream out(config);
        for (int i = 0; i < count; ++i) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    std::string command = "curl -s -f --noproxy '*' -K " + config;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    std::remove(config.c_str());
}
}  // namespace

static void BM_Engine_1000SmallGets(benchmark::State& state) {
    std::string url = server().url("/small");
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) fetch(url, 11, state);
}
BENCHMARK(BM_Engine_1000SmallGets)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Curl_1000SmallGets(benchmark::State& state) { curlRun(server().url("/small"), 1000, state); }
BENCHMARK(BM_Curl_1000SmallGets)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Engine_100Downloads1MB(benchmark::State& state) {
    std::string url = server().url("/mega");
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) fetch(url, 1 << 20, state);
}
BENCHMARK(BM_Engine_100Downloads1MB)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Curl_100Downloads1MB(benchmark::State& state) { curlRun(server().url("/mega"), 100, state); }
BENCHMARK(BM_Curl_100Downloads1MB)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
