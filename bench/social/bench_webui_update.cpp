// A web-UI update run of 200 files of 20 KB fetched singly (the archive
// endpoint fails, so the cache downloads four at a time) beside curl's
// command-line tool fetching the same files with at most four parallel
// transfers, both from the same loopback server in the same run. The curl
// time includes starting the tool once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "OFSettings.h"
#include "OFWebViewCacheLoader.h"
#include "TestPaths.h"
#include "WebUITestServer.h"

namespace {
constexpr int kFiles = 200;
constexpr std::size_t kFileSize = 20 * 1024;

struct Setup {
    ScratchDir home, bundle;
    WebUITestServer server;
    Setup() {
        NSThread::markMainThread();
        NSSetHomeDirectory(home.path());
        NSBundle::setMainBundlePath(bundle.path());
        for (int i = 0; i < kFiles; ++i) {
            std::string content(kFileSize, static_cast<char>('a' + i % 26));
            content.replace(0, std::to_string(i).size(), std::to_string(i));
            server.setFile("pages/file" + std::to_string(i) + ".js", content);
        }
        server.setManifest(server.manifestOfFiles());
        server.setFault("assets", WebUITestServer::Fault::Status, 500);
        OFSettings::instance()->setDefaultTag("server-url", server.baseURL());
    }
};

// Destroyed at exit, which removes the scratch home and stops the server.
Setup& setup() {
    static Setup s;
    return s;
}
}  // namespace

static void BM_CacheUpdate_200Files(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(NSDocumentsDirectory() + "/webui");
        NSAutoreleasePool pool;
        OFWebViewCacheLoader* loader = NSMake<OFWebViewCacheLoader>([](auto* l) { return l->initForApplication(""); });
        loader->waitForSeeding();
        state.ResumeTiming();
        loader->getServerManifest();
        double end = NSClock::monotonic() + 60;
        while (loader->runsFinished() == 0 && NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.001);
        if (loader->runsFinished() == 0 || loader->mostHelpersAtOnce() > 4) state.SkipWithError("update run failed");
        loader->release();
    }
    state.counters["files"] = kFiles;
    (void)s;
}
BENCHMARK(BM_CacheUpdate_200Files)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

static void BM_Curl_200FilesFourAtOnce(benchmark::State& state) {
    Setup& s = setup();
    ScratchDir out;
    std::string config = out.path() + "/urls.conf";
    {
        std::ofstream c(config);
        for (int i = 0; i < kFiles; ++i)
            c << "url = \"" << s.server.baseURL() << "webui/pages/file" << i << ".js\"\noutput = \"" << out.path()
              << "/file" << i << ".js\"\n";
    }
    std::string command = "curl -s --no-progress-meter -f --noproxy '*' --parallel --parallel-max 4 -K " + config;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    state.counters["files"] = kFiles;
}
BENCHMARK(BM_Curl_200FilesFourAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
