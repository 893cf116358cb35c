// The social client's XML parser and JSON decoder on a 1 MB document, beside
// expat and yajl reading the same bytes with empty callbacks; its SHA-1 and
// HMAC-SHA1 beside OpenSSL's one-shot calls.
//
// First a side-by-side comparison: each side runs in turn, rounds interleaved,
// so that load from elsewhere on the machine falls on both; the medians of
// the thread's CPU time and their ratio (ours over the peer's, above 1 is
// slower) are printed. Then the Google Benchmark runs follow (skip them with
// --benchmark_filter=-).
#include <benchmark/benchmark.h>
#include <expat.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <yajl/yajl_parse.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "HmacSha1.h"
#include "Sha1.h"

#include "Foundation/NSAutoreleasePool.h"
#include "OFJsonCoder.h"
#include "OFJsonParser.h"
#include "XMLParser.h"

namespace {

// A server-reply-like document: nested records with attributes, text and references.
const std::string& xmlDocument() {
    static const std::string doc = [] {
        std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<leaderboards xmlns=\"urn:vuzovedev\">\n";
        for (int i = 0; d.size() < (1u << 20); ++i) {
            d += "  <leaderboard id=\"" + std::to_string(i) + "\" name=\"Cave &amp; Sky " + std::to_string(i) +
                 "\" descending=\"true\">\n    <score rank=\"1\" value=\"" + std::to_string(i * 37) +
                 "\">Player \xC3\xA9 " + std::to_string(i) + "</score>\n    <note>fast &lt;run&gt;</note>\n"
                 "  </leaderboard>\n";
        }
        return d + "</leaderboards>\n";
    }();
    return doc;
}

const std::string& jsonDocument() {
    static const std::string doc = [] {
        std::string d = "{\"leaderboards\": [";
        for (int i = 0; d.size() < (1u << 20); ++i) {
            if (i) d += ",";
            d += "{\"id\": " + std::to_string(i) + ", \"name\": \"Cave & Sky " + std::to_string(i) +
                 "\", \"descending\": true, \"scores\": [{\"rank\": 1, \"value\": " + std::to_string(i * 37) +
                 ", \"player\": \"Player \xC3\xA9\"}], \"note\": null}";
        }
        return d + "]}";
    }();
    return doc;
}

int noText(void*, const char*, int) { return 0; }
int noStart(void*, const char*, const char*, const char*, const XMLAttributeVector*) { return 0; }
int noEnd(void*, const char*, const char*, const char*) { return 0; }

void BM_XMLParser(benchmark::State& state) {
    const std::string& doc = xmlDocument();
    XMLParser* p;
    XMLParser_Create(&p);
    p->charactersHandler = noText;
    p->ignorableWhitespaceHandler = noText;
    p->startElementHandler = noStart;
    p->endElementHandler = noEnd;
    for (auto _ : state) {
        XMLMemoryInput in{reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), 0};
        if (!XMLParser_Parse(p, XMLMemoryInputRead, &in, nullptr)) state.SkipWithError(p->errorString);
    }
    XMLParser_Free(p);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_XMLParser)->Unit(benchmark::kMillisecond);

void BM_Expat(benchmark::State& state) {
    const std::string& doc = xmlDocument();
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreateNS(nullptr, ' ');
        XML_SetElementHandler(p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
        // Fed in the same 512-byte blocks our parser reads.
        for (std::size_t i = 0; i < doc.size(); i += 512) {
            std::size_t n = std::min<std::size_t>(512, doc.size() - i);
            if (XML_Parse(p, doc.data() + i, int(n), i + n == doc.size()) != XML_STATUS_OK) {
                state.SkipWithError("expat failed");
                break;
            }
        }
        XML_ParserFree(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);

// The whole decoder: the object graph of dictionaries, arrays and strings.
void BM_OFJsonDecoder(benchmark::State& state) {
    const std::string& doc = jsonDocument();
    for (auto _ : state) {
        NSAutoreleasePool pool;
        if (!OFJsonCoder::decodeJson(doc)) state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_OFJsonDecoder)->Unit(benchmark::kMillisecond);

// The event layer alone (values boxed, no delegate).
void BM_OFJsonParserEvents(benchmark::State& state) {
    const std::string& doc = jsonDocument();
    for (auto _ : state) {
        NSAutoreleasePool pool;
        OFJsonParser* p = NSCreate<OFJsonParser>();
        p->parse(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_OFJsonParserEvents)->Unit(benchmark::kMillisecond);

void BM_YajlEmpty(benchmark::State& state) {
    const std::string& doc = jsonDocument();
    yajl_callbacks cb{[](void*) { return 1; },
                      [](void*, int) { return 1; },
                      nullptr,
                      nullptr,
                      [](void*, const char*, size_t) { return 1; },
                      [](void*, const unsigned char*, size_t) { return 1; },
                      [](void*) { return 1; },
                      [](void*, const unsigned char*, size_t) { return 1; },
                      [](void*) { return 1; },
                      [](void*) { return 1; },
                      [](void*) { return 1; }};
    for (auto _ : state) {
        yajl_handle h = yajl_alloc(&cb, nullptr, nullptr);
        yajl_config(h, yajl_allow_comments, 1);
        if (yajl_parse(h, reinterpret_cast<const unsigned char*>(doc.data()), doc.size()) != yajl_status_ok)
            state.SkipWithError("yajl failed");
        yajl_free(h);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_YajlEmpty)->Unit(benchmark::kMillisecond);

// ---- Side by side, rounds interleaved ----

struct Side {
    const char* name;
    std::function<void()> run;
};

// The thread's CPU time: on a loaded machine wall time mostly measures the
// waits for a processor, which fall on either side at random.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double secondsOf(const std::function<void()>& f, long reps) {
    const double start = threadSeconds();
    for (long i = 0; i < reps; ++i) f();
    return threadSeconds() - start;
}

// Prints each side's median time per call and each side's ratio to the last
// side (the peer). Each round runs every side for about 5 ms; many short
// rounds keep a burst of load elsewhere from landing on one side only.
void compare(const std::string& title, std::size_t bytes, const std::vector<Side>& sides, int rounds = 41) {
    std::vector<long> reps;
    for (const Side& side : sides) {
        side.run();  // warm up
        long n = 1;
        while (secondsOf(side.run, n) < 0.005) n *= 2;
        reps.push_back(n);
    }
    std::vector<std::vector<double>> times(sides.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            // Alternate the order so neither side always runs first.
            std::size_t k = (r & 1) ? sides.size() - 1 - i : i;
            times[k].push_back(secondsOf(sides[k].run, reps[k]) / double(reps[k]));
        }
    }
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    std::printf("%s\n", title.c_str());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        double s = medians[i];
        std::printf("  %-34s %12.3f us %10.1f MB/s", sides[i].name, s * 1e6, double(bytes) / s / 1e6);
        if (i + 1 < sides.size()) std::printf("   ratio %.2f", s / medians.back());
        std::printf("\n");
    }
    std::fflush(stdout);
}

std::string sizeName(std::size_t n) {
    if (n >= (1u << 20)) return std::to_string(n >> 20) + " MB";
    if (n >= 1024) return std::to_string(n >> 10) + " KB";
    return std::to_string(n) + " B";
}

void compareDigests() {
    const std::string key = "consumer-secret&token-secret";
    for (std::size_t n : {std::size_t(64), std::size_t(1024), std::size_t(1) << 20}) {
        std::vector<uint8_t> data(n);
        for (std::size_t i = 0; i < n; ++i) data[i] = uint8_t(i * 131 + 7);
        uint8_t out[20];
        compare("SHA-1, " + sizeName(n), n,
                {{"sha1Init/Update/Final",
                  [&] {
                      Sha1Context c;
                      sha1Init(&c);
                      sha1Update(&c, data.data(), uint32_t(n));
                      sha1Final(out, &c);
                      benchmark::DoNotOptimize(out);
                  }},
                 {"OpenSSL EVP_Digest", [&] {
                      EVP_Digest(data.data(), n, out, nullptr, EVP_sha1(), nullptr);
                      benchmark::DoNotOptimize(out);
                  }}});
        compare("HMAC-SHA1, " + sizeName(n), n,
                {{"hmacSha1",
                  [&] {
                      hmacSha1(data.data(), uint32_t(n), reinterpret_cast<const uint8_t*>(key.data()),
                               uint32_t(key.size()), out);
                      benchmark::DoNotOptimize(out);
                  }},
                 {"OpenSSL HMAC", [&] {
                      HMAC(EVP_sha1(), key.data(), int(key.size()), data.data(), n, out, nullptr);
                      benchmark::DoNotOptimize(out);
                  }}});
    }
}

}  // namespace

int main(int argc, char** argv) {
    compareDigests();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
