// The HTTP engine beside libcurl's multi interface on the same loopback nginx
// (kept-alive connections, at most 100 requests on one, as nginx is set up
// by default): 10,000 GETs of 10,000 small files, with 1, 4 and 8 in flight,
// and one after the other. Every side runs in turn, rounds interleaved (the
// order alternating); the medians of the wall time and of the process's CPU
// time (all threads: the engine's request loop, the main thread taking the
// delegates' calls, libcurl's own) are printed with the ratios to curl
// (above 1 is slower).
//
// The engine's sides: its queue (at most four requests at a time, so eight
// in flight are two queues), and requests started directly, each ending one
// starting the next (for 1, 4 and 8 in flight). Synchronous: startSynchronous
// on the main thread beside curl_easy_perform on one handle.
//
//   bench_http [--busy] [rounds] [requests] [only]   (defaults 5 and 10000;
//   `only`: run the sides whose names contain it, for a profile)
//
// --busy keeps every core busy for the whole run: one burner process per
// core, spinning at the same priority, started before the warm-up and
// stopped after the last round, so that every side of every round meets the
// same load (a machine with other programs running, where a request that
// crosses threads waits for a core at each crossing). The burners are
// processes of their own, so their CPU time is not counted in the sides'.
#include <curl/curl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSProcessHeap.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "NginxTestServer.h"
#include "OFHTTPRequest.h"
#include "OFNetworkQueue.h"

namespace {

int g_requests = 10000;
std::vector<std::string> g_urls;
std::vector<std::size_t> g_sizes;
bool g_failed = false;

struct Cost {
    double wall = 0, cpu = 0;
};

double processCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

Cost measure(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    double cpu = processCpu();
    run();
    Cost c;
    c.cpu = processCpu() - cpu;
    c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return c;
}

void check(bool ok, const char* what) {
    if (!ok && !g_failed) {
        std::fprintf(stderr, "bench_http: %s\n", what);
        g_failed = true;
    }
}

OFHTTPRequest* engineRequest(int i) {
    OFHTTPRequest* r = OFHTTPRequest::requestWithURL(NSURL::URLWithString(g_urls[i]));
    r->setAllowCompressedResponse(false);
    return r;
}

bool engineGot(OFHTTPRequest* r, int i) {
    return !r->error() && r->responseStatusCode() == 200 && r->rawResponseData() &&
           r->rawResponseData()->length() == g_sizes[i];
}

// --- the engine -------------------------------------------------------------

// Requests started directly, `inFlight` at a time: a request's end starts the
// next (made then, as an application makes its requests when it needs them).
void engineWindow(int inFlight) {
    NSAutoreleasePool pool;
    std::mutex lock;
    std::condition_variable done;
    int next = 0, ended = 0, good = 0;
    std::function<void()> startNext = [&] {
        int i;
        {
            std::lock_guard<std::mutex> g(lock);
            if (next >= g_requests) return;
            i = next++;
        }
        NSAutoreleasePool inner;
        OFHTTPRequest* r = engineRequest(i);
        r->setFinishedHook([&, i](OFHTTPRequest* r) {
            bool ok = engineGot(r, i);
            startNext();
            // Nothing of this call's frame is touched once the waiter may go on.
            std::lock_guard<std::mutex> g(lock);
            ++ended;
            good += ok;
            if (ended == g_requests) done.notify_all();
        });
        r->start();
    };
    for (int k = 0; k < inFlight; ++k) startNext();
    std::unique_lock<std::mutex> g(lock);
    done.wait(g, [&] { return ended == g_requests; });
    check(good == g_requests, "an engine request failed");
}

class QueueWatcher : public NSObject {
    NS_CLASS(QueueWatcher, NSObject)
public:
    void finished(NSObject*) { ++finishes; }
    void failed(NSObject*) { ++failures; }
    void queueDone(NSObject*) { ++queuesDone; }
    int finishes = 0, failures = 0, queuesDone = 0;
};

// Through OFNetworkQueue (four at a time each), the delegates' calls taken on
// the main thread as an application's run loop takes them.
void engineQueues(int queues) {
    NSAutoreleasePool pool;
    auto* watcher = NSCreate<QueueWatcher>();
    std::vector<Ref<OFNetworkQueue>> qs;
    for (int k = 0; k < queues; ++k) {
        OFNetworkQueue* q = OFNetworkQueue::queue();
        q->setDelegate(watcher);
        q->setRequestDidFinishSelector(sel("finished:"));
        q->setRequestDidFailSelector(sel("failed:"));
        q->setQueueDidFinishSelector(sel("queueDone:"));
        qs.emplace_back(q);
    }
    {
        // The application's turn that adds them ends here, and its pool with
        // it: from then on each request is the queue's alone, let go of as it
        // ends (not all 10,000 kept to the end and let go of at once).
        NSAutoreleasePool adding;
        for (int i = 0; i < g_requests; ++i) qs[i % queues]->addOperation(engineRequest(i));
        for (auto& q : qs) q->go();
    }
    while (watcher->queuesDone < queues) NSRunLoop::mainRunLoop()->runOnce(0.01);
    check(watcher->finishes == g_requests && watcher->failures == 0, "a queued request failed");
}

void engineSequential() {
    for (int i = 0; i < g_requests; ++i) {
        NSAutoreleasePool pool;
        OFHTTPRequest* r = engineRequest(i);
        r->startSynchronous();
        check(engineGot(r, i), "a synchronous engine request failed");
    }
}

// --- libcurl ------------------------------------------------------------------

size_t collect(char* data, size_t size, size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(data, size * n);
    return size * n;
}

// The multi interface as its documentation shows it: `inFlight` easy
// handles, each taking the next URL when its transfer is done.
void curlMulti(int inFlight) {
    CURLM* multi = curl_multi_init();
    struct Slot {
        CURL* easy;
        std::string body;
        int index;
    };
    std::vector<Slot> slots(inFlight);
    int next = 0, good = 0, done = 0;
    auto begin = [&](Slot& s) {
        s.body.clear();
        s.index = next++;
        curl_easy_setopt(s.easy, CURLOPT_URL, g_urls[s.index].c_str());
        curl_multi_add_handle(multi, s.easy);
    };
    for (auto& s : slots) {
        s.easy = curl_easy_init();
        curl_easy_setopt(s.easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(s.easy, CURLOPT_WRITEDATA, &s.body);
        curl_easy_setopt(s.easy, CURLOPT_PRIVATE, &s);
        curl_easy_setopt(s.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(s.easy, CURLOPT_PROXY, "");
        if (next < g_requests) begin(s);
    }
    int running = 1;
    while (done < g_requests) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Slot* s = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &s);
            long status = 0;
            curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            good += m->data.result == CURLE_OK && status == 200 && s->body.size() == g_sizes[s->index];
            ++done;
            curl_multi_remove_handle(multi, s->easy);
            if (next < g_requests) begin(*s);
        }
        if (done < g_requests) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    for (auto& s : slots) curl_easy_cleanup(s.easy);
    curl_multi_cleanup(multi);
    check(good == g_requests, "a curl multi transfer failed");
}

void curlSequential() {
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    int good = 0;
    for (int i = 0; i < g_requests; ++i) {
        body.clear();
        curl_easy_setopt(easy, CURLOPT_URL, g_urls[i].c_str());
        long status = 0;
        CURLcode code = curl_easy_perform(easy);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        good += code == CURLE_OK && status == 200 && body.size() == g_sizes[i];
    }
    curl_easy_cleanup(easy);
    check(good == g_requests, "a curl transfer failed");
}

struct Side {
    const char* name;
    std::function<void()> run;
    int peer;  // the index of the side it is compared with; -1 for a peer
};

// One spinning child process per core, until stop() (or the destructor).
class Burners {
public:
    bool start() {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        for (long i = 0; i < std::max(1L, cores); ++i) {
            const pid_t parent = getpid();
            const pid_t pid = fork();
            if (pid < 0) return false;
            if (pid == 0) {
                // Gone with the benchmark, however it ends.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent) _exit(0);
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            pids_.push_back(pid);
        }
        return true;
    }
    void stop() {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
        pids_.clear();
    }
    std::size_t count() const { return pids_.size(); }
    ~Burners() { stop(); }

private:
    std::vector<pid_t> pids_;
};

double loadAverage() {
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

NS_IMPLEMENT_CLASS(QueueWatcher, NSObject,
    cls.method("finished:", &QueueWatcher::finished);
    cls.method("failed:", &QueueWatcher::failed);
    cls.method("queueDone:", &QueueWatcher::queueDone);
)

int main(int argc, char** argv) {
    bool busy = false;
    if (argc > 1 && std::string(argv[1]) == "--busy") {
        busy = true;
        --argc;
        ++argv;
    }
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (argc > 2) g_requests = std::max(1, std::atoi(argv[2]));
    // The heap as the application sets it up at start (for both sides: one process).
    NSProcessHeap::keepFreedMemory();
    NSAutoreleasePool pool;
    NginxTestServer nginx;
    if (!nginx.available()) {
        std::fprintf(stderr, "bench_http: %s\n", nginx.problem().c_str());
        return 1;
    }
    for (int i = 0; i < g_requests; ++i) {
        std::string name = "f" + std::to_string(i) + ".txt";
        // Small replies of a few sizes, under nginx's gzip threshold.
        std::string text(40 + i % 50, char('a' + i % 26));
        std::ofstream(nginx.filesDirectory() + "/" + name, std::ios::binary) << text;
        g_urls.push_back(nginx.url("/files/" + name));
        g_sizes.push_back(text.size());
    }

    std::vector<Side> sides = {
        {"curl multi, 1 in flight", [] { curlMulti(1); }, -1},
        {"curl multi, 4 in flight", [] { curlMulti(4); }, -1},
        {"curl multi, 8 in flight", [] { curlMulti(8); }, -1},
        {"curl easy, one after another", [] { curlSequential(); }, -1},
        {"engine, 1 in flight", [] { engineWindow(1); }, 0},
        {"engine, 4 in flight", [] { engineWindow(4); }, 1},
        {"engine, 8 in flight", [] { engineWindow(8); }, 2},
        {"engine queue, 4 in flight", [] { engineQueues(1); }, 1},
        {"engine queues, 8 in flight", [] { engineQueues(2); }, 2},
        {"engine synchronous, one after another", [] { engineSequential(); }, 3},
    };
    if (argc > 3) {
        std::string only = argv[3];
        for (auto& s : sides)
            if (std::string(s.name).find(only) == std::string::npos) s.run = [] {};
    }
    Burners burners;
    if (busy && !burners.start()) {
        std::fprintf(stderr, "bench_http: could not start the burners\n");
        return 1;
    }
    const double loadBefore = loadAverage();
    for (auto& s : sides) s.run();  // warm up: connections, caches, the loop's thread
    std::vector<std::vector<double>> walls(sides.size()), cpus(sides.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            std::size_t k = (r & 1) ? sides.size() - 1 - i : i;
            Cost c = measure(sides[k].run);
            walls[k].push_back(c.wall);
            cpus[k].push_back(c.cpu);
        }
    }
    const double loadAfter = loadAverage();
    const std::size_t burning = burners.count();
    burners.stop();
    if (g_failed) return 1;  // no ratios from a partial run
    std::printf("%d GETs of small files from a loopback nginx, medians of %d rounds", g_requests, rounds);
    if (busy) std::printf(", every core kept busy (%zu burners)", burning);
    std::printf("; load average %.1f at the first round, %.1f after the last\n", loadBefore, loadAfter);
    std::printf("  %-40s %10s %10s %12s %8s %8s\n", "", "wall ms", "CPU ms", "CPU us/req", "wall x", "CPU x");
    for (std::size_t i = 0; i < sides.size(); ++i) {
        double w = median(walls[i]), c = median(cpus[i]);
        std::printf("  %-40s %10.1f %10.1f %12.1f", sides[i].name, w * 1e3, c * 1e3, c * 1e6 / g_requests);
        if (sides[i].peer >= 0)
            std::printf(" %8.2f %8.2f", w / median(walls[sides[i].peer]), c / median(cpus[sides[i].peer]));
        std::printf("\n");
    }
    return g_failed ? 1 : 0;
}
