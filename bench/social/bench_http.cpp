// The HTTP engine beside libcurl's multi interface on the same loopback nginx
// (kept-alive connections, at most 100 requests on one, as nginx is set up
// by default): GETs of small files, with 1, 4 and 8 in flight, and one after
// the other. Every side runs in turn, rounds interleaved (the order
// alternating). Printed: the medians of the wall time and of the process's
// CPU time (all threads: the engine's request loop, the main thread taking
// the delegates' calls, libcurl's own), and the ratios to curl (above 1 is
// slower) as the median of each round's own ratio: a side and its peer run
// seconds apart within a round, so the load's drift between rounds on a
// shared machine stays out of the ratio. The ratios' quartiles show how
// steady the machine was.
//
// The engine's sides: its queue (at most four requests at a time, so eight
// in flight are two queues), and requests started directly, each ending one
// starting the next (for 1, 4 and 8 in flight). Synchronous: startSynchronous
// on the main thread beside curl_easy_perform on one handle.
//
//   bench_http [--busy] [--instructions] [rounds] [requests] [only]
//   (defaults 11 rounds of 5,000 requests; `only`: run the sides whose names
//   contain it, for a profile)
//
// --busy keeps every core busy for the whole run: one burner process per
// core, spinning at the same priority, started before the warm-up and
// stopped after the last round, so that every side of every round meets the
// same load (a machine with other programs running, where a request that
// crosses threads waits for a core at each crossing). The burners are
// processes of their own, so their CPU time is not counted in the sides'.
// There the engine's queues at 8 in flight are held to 1.2 times curl's
// multi interface in wall time, and in CPU per request to 1.1 times.
//
// --instructions also counts each measured side's instructions per request
// under callgrind (valgrind is a Debian package: apt-get install valgrind),
// which neither the machine's speed nor its load moves: the benchmark runs
// itself under callgrind twice per side, making the side's requests once and
// then twice after the same set-up and warm-up, and the difference over the
// requests is one round's cost on every thread of the process. Printed beside
// the wall and CPU figures of the same run, with the load average.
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "BenchCallgrind.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSProcessHeap.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "NginxTestServer.h"
#include "OFHTTPRequest.h"
#include "OFNetworkQueue.h"
#include "OFRequestLoop.h"

namespace {

int g_requests = 5000;
std::vector<std::string> g_urls;
std::vector<std::size_t> g_sizes;
bool g_failed = false;
// The header lines the engine sends with each GET, sent by curl's sides too:
// the same request on the wire for every side (libcurl writes each header
// byte through its formatter, so a side sending fewer bytes does less).
curl_slist* g_requestLines = nullptr;

struct Cost {
    double wall = 0, cpu = 0;
    // Context switches of all the process's threads: a thread that waits for
    // another (voluntary) and one put off a core by the burners (involuntary).
    double waits = 0, preempted = 0;
    // The engine's crossings: wake-ups signalled to its loop, and hand-overs
    // of the requests' calls to the main thread.
    double loopWakes = 0, mainHandOffs = 0;
};

struct Usage {
    double cpu = 0, waits = 0, preempted = 0;
};

Usage processUsage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    Usage r;
    r.cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    r.waits = double(u.ru_nvcsw);
    r.preempted = double(u.ru_nivcsw);
    return r;
}

Cost measure(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    OFRequestLoop& loop = OFRequestLoop::shared();
    const auto wakesBefore = loop.wakeUps(), handOffsBefore = loop.handOffsToMainThread();
    Usage before = processUsage();
    run();
    Usage after = processUsage();
    const auto wakesAfter = loop.wakeUps(), handOffsAfter = loop.handOffsToMainThread();
    Cost c;
    c.cpu = after.cpu - before.cpu;
    c.waits = after.waits - before.waits;
    c.preempted = after.preempted - before.preempted;
    c.loopWakes = double(wakesAfter - wakesBefore);
    c.mainHandOffs = double(handOffsAfter - handOffsBefore);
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
        curl_easy_setopt(s.easy, CURLOPT_HTTPHEADER, g_requestLines);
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
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, g_requestLines);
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
    bool measured = true;  // false when left out by `only`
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

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * double(v.size() - 1) + 0.5)];
}

double median(const std::vector<double>& v) { return percentile(v, 0.5); }

// Each round's ratio of a side to its peer.
std::vector<double> roundRatios(const std::vector<double>& side, const std::vector<double>& peer) {
    std::vector<double> r;
    for (std::size_t i = 0; i < side.size() && i < peer.size(); ++i) r.push_back(side[i] / peer[i]);
    return r;
}

// --- instructions, counted by callgrind ----------------------------------------

// Requests per counted round: enough that the connections' set-up (at most
// 100 requests on one) is spread as in the timed rounds.
constexpr int kCountedRequests = 2000;

// Every instruction of a child that sets up, warms up and then runs side
// `side` `rounds` times, counted by callgrind on all its threads; -1 when it
// could not be run or a request failed.
double countedRun(const std::string& valgrind, const std::string& self, std::size_t side, int rounds) {
    return bench::callgrindInstructions(valgrind, {}, self,
                                        {"--counted-side=" + std::to_string(side), "--counted-rounds=" + std::to_string(rounds)});
}

// One round's instructions per request of a side: two rounds less one.
double instructionsPerRequest(const std::string& valgrind, const std::string& self, std::size_t side) {
    const double one = countedRun(valgrind, self, side, 1);
    const double two = countedRun(valgrind, self, side, 2);
    if (one < 0 || two < 0) return -1;
    return (two - one) / kCountedRequests;
}


std::vector<Side> allSides() {
    return {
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
}

}  // namespace

NS_IMPLEMENT_CLASS(QueueWatcher, NSObject,
    cls.method("finished:", &QueueWatcher::finished);
    cls.method("failed:", &QueueWatcher::failed);
    cls.method("queueDone:", &QueueWatcher::queueDone);
)

int main(int argc, char** argv) {
    bool busy = false, instructions = false;
    long countedSide = -1;
    int countedRounds = 0;
    // Options first, then the positional arguments.
    while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        const std::string option = argv[1];
        if (option == "--busy") busy = true;
        else if (option == "--instructions") instructions = true;
        else if (option.rfind("--counted-side=", 0) == 0) countedSide = std::atol(argv[1] + 15);
        else if (option.rfind("--counted-rounds=", 0) == 0) countedRounds = std::atoi(argv[1] + 17);
        else {
            std::fprintf(stderr, "bench_http: unknown option %s\n", argv[1]);
            return 1;
        }
        --argc;
        ++argv;
    }
    const bool counted = countedSide >= 0;
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    if (argc > 2) g_requests = std::max(1, std::atoi(argv[2]));
    if (counted) g_requests = kCountedRequests;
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
    const std::string agent = OFHTTPRequest::defaultUserAgentString();
    if (agent.empty()) {
        std::fprintf(stderr, "bench_http: the engine makes no User-Agent here\n");
        return 1;
    }
    g_requestLines = curl_slist_append(curl_slist_append(nullptr, ("User-Agent: " + agent).c_str()), "Accept:");

    std::vector<Side> sides = allSides();
    if (counted) {
        // A child under callgrind: the side warmed up, then its counted rounds.
        if (static_cast<std::size_t>(countedSide) >= sides.size()) return 1;
        for (int r = 0; r <= countedRounds && !g_failed; ++r) sides[static_cast<std::size_t>(countedSide)].run();
        curl_slist_free_all(g_requestLines);
        return g_failed ? 1 : 0;
    }
    if (argc > 3) {
        std::string only = argv[3];
        for (auto& s : sides)
            if (std::string(s.name).find(only) == std::string::npos) {
                s.run = [] {};
                s.measured = false;
            }
    }
    Burners burners;
    if (busy && !burners.start()) {
        std::fprintf(stderr, "bench_http: could not start the burners\n");
        return 1;
    }
    const double loadBefore = loadAverage();
    for (auto& s : sides) s.run();  // warm up: connections, caches, the loop's thread
    std::vector<std::vector<double>> walls(sides.size()), cpus(sides.size()), waits(sides.size()),
        preempted(sides.size()), loopWakes(sides.size()), handOffs(sides.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            std::size_t k = (r & 1) ? sides.size() - 1 - i : i;
            Cost c = measure(sides[k].run);
            walls[k].push_back(c.wall);
            cpus[k].push_back(c.cpu);
            waits[k].push_back(c.waits);
            preempted[k].push_back(c.preempted);
            loopWakes[k].push_back(c.loopWakes);
            handOffs[k].push_back(c.mainHandOffs);
        }
    }
    const double loadAfter = loadAverage();
    const std::size_t burning = burners.count();
    burners.stop();
    if (g_failed) return 1;  // no ratios from a partial run
    std::printf("%d GETs of small files from a loopback nginx in each of %d rounds", g_requests, rounds);
    if (busy) std::printf(", every core kept busy (%zu burners)", burning);
    std::printf("; load average %.1f at the first round, %.1f after the last\n", loadBefore, loadAfter);
    // Times are medians over the rounds; "wall x" and "CPU x" are the medians
    // of the rounds' own ratios to the peer, "wall x q1-q3" their quartiles.
    // Switches per request: "waits" when a thread gave up its core to wait
    // for another, "preempted" when one was put off its core. The engine's
    // sides also count the wake-ups signalled to its loop and the hand-overs
    // to the main thread, per request.
    std::printf("  %-40s %8s %8s %10s %9s %11s %7s %11s %7s %9s %8s\n", "", "wall ms", "CPU ms", "CPU us/req",
                "waits/req", "preempt/req", "wall x", "wall x q1-q3", "CPU x", "wakes/req", "main/req");
    for (std::size_t i = 0; i < sides.size(); ++i) {
        double w = median(walls[i]), c = median(cpus[i]);
        std::printf("  %-40s %8.1f %8.1f %10.1f %9.2f %11.2f", sides[i].name, w * 1e3, c * 1e3, c * 1e6 / g_requests,
                    median(waits[i]) / g_requests, median(preempted[i]) / g_requests);
        if (sides[i].peer >= 0 && sides[i].measured && sides[sides[i].peer].measured) {
            const auto wallRatios = roundRatios(walls[i], walls[sides[i].peer]);
            std::printf(" %7.2f %5.2f-%-5.2f %7.2f %9.3f %8.3f", median(wallRatios), percentile(wallRatios, 0.25),
                        percentile(wallRatios, 0.75), median(roundRatios(cpus[i], cpus[sides[i].peer])),
                        median(loopWakes[i]) / g_requests, median(handOffs[i]) / g_requests);
        }
        std::printf("\n");
    }
    // Instructions per request of each measured side and of its peer.
    std::vector<double> perRequest(sides.size(), -1);
    if (instructions) {
        const std::string valgrind = bench::findValgrind();
        std::printf("instructions per request (callgrind, every thread; a round of %d requests after a warm-up, "
                    "two rounds less one):\n",
                    kCountedRequests);
        if (valgrind.empty()) std::printf("  valgrind is not installed (apt-get install valgrind): not counted\n");
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        for (std::size_t i = 0; i < sides.size() && !valgrind.empty(); ++i) {
            if (!sides[i].measured) continue;
            const bool isPeer = std::any_of(sides.begin(), sides.end(), [&](const Side& s) {
                return s.measured && s.peer == static_cast<int>(i);
            });
            if (sides[i].peer < 0 && !isPeer) continue;
            perRequest[i] = instructionsPerRequest(valgrind, self, i);
            std::printf("  %-40s %10.0f", sides[i].name, perRequest[i]);
            if (sides[i].peer >= 0 && perRequest[sides[i].peer] > 0 && perRequest[i] > 0)
                std::printf("   x%.3f of %s", perRequest[i] / perRequest[sides[i].peer], sides[sides[i].peer].name);
            std::printf("\n");
            std::fflush(stdout);
        }
        std::printf("  load average %s after the counting\n", bench::loadAverages().c_str());
    }
    const auto queues = static_cast<std::size_t>(
        std::find_if(sides.begin(), sides.end(),
                     [](const Side& s) { return std::string(s.name) == "engine queues, 8 in flight"; }) -
        sides.begin());
    if (busy && queues < sides.size() && sides[queues].measured && sides[sides[queues].peer].measured) {
        const std::size_t peer = static_cast<std::size_t>(sides[queues].peer);
        const double ratio = median(roundRatios(walls[queues], walls[peer]));
        const double cpuRatio = median(roundRatios(cpus[queues], cpus[peer]));
        std::printf("busy machine: the engine's queues at 8 in flight x%.2f of curl's multi interface in wall time "
                    "(at most 1.2) %s; CPU per request %.1f us against %.1f, x%.2f (at most 1.1) %s",
                    ratio, ratio <= 1.2 ? "met" : "MISSED", median(cpus[queues]) * 1e6 / g_requests,
                    median(cpus[peer]) * 1e6 / g_requests, cpuRatio, cpuRatio <= 1.1 ? "met" : "MISSED");
        if (perRequest[queues] > 0 && perRequest[peer] > 0)
            std::printf("; instructions x%.3f", perRequest[queues] / perRequest[peer]);
        std::printf("; load average %.1f to %.1f\n", loadBefore, loadAfter);
    }
    curl_slist_free_all(g_requestLines);
    return g_failed ? 1 : 0;
}
