// The social client's XML parser and JSON decoder on a 1 MB document, beside
// expat and yajl reading the same bytes with empty callbacks; its SHA-1 and
// HMAC-SHA1 beside OpenSSL's one-shot calls.
//
// First the side-by-side comparisons (BenchSideBySide.h: rounds interleaved,
// medians of thread CPU time, ratios ours over the peer's); then the Google
// Benchmark runs (skip them with --benchmark_filter=-).
#include <benchmark/benchmark.h>
#include <expat.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <yajl/yajl_parse.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSideBySide.h"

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

// Records of a server reply's shape, at least `size` bytes.
std::string jsonRecords(std::size_t size) {
    std::string d = "{\"leaderboards\": [";
    for (int i = 0; d.size() < size; ++i) {
        if (i) d += ",";
        d += "{\"id\": " + std::to_string(i) + ", \"name\": \"Cave & Sky " + std::to_string(i) +
             "\", \"descending\": true, \"scores\": [{\"rank\": 1, \"value\": " + std::to_string(i * 37) +
             ", \"player\": \"Player \xC3\xA9\"}], \"note\": null}";
    }
    return d + "]}";
}

const std::string& jsonDocument() {
    static const std::string doc = jsonRecords(1u << 20);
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

const yajl_callbacks kYajlNothing{[](void*) { return 1; },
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

// yajl's parse alone, every callback empty.
bool yajlParse(const std::string& doc) {
    yajl_handle h = yajl_alloc(&kYajlNothing, nullptr, nullptr);
    yajl_config(h, yajl_allow_comments, 1);
    const bool ok = yajl_parse(h, reinterpret_cast<const unsigned char*>(doc.data()), doc.size()) == yajl_status_ok &&
                    yajl_complete_parse(h) == yajl_status_ok;
    yajl_free(h);
    return ok;
}

void BM_YajlEmpty(benchmark::State& state) {
    const std::string& doc = jsonDocument();
    for (auto _ : state) {
        if (!yajlParse(doc)) state.SkipWithError("yajl failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_YajlEmpty)->Unit(benchmark::kMillisecond);

// ---- Side by side, rounds interleaved ----

void compareDigests() {
    const std::string key = "consumer-secret&token-secret";
    for (std::size_t n : {std::size_t(64), std::size_t(1024), std::size_t(1) << 20}) {
        std::vector<uint8_t> data(n);
        for (std::size_t i = 0; i < n; ++i) data[i] = uint8_t(i * 131 + 7);
        uint8_t out[20];
        bench::compareSides("SHA-1, " + bench::sizeName(n), n,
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
        bench::compareSides("HMAC-SHA1, " + bench::sizeName(n), n,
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

void compareJsonDecoding() {
    for (std::size_t n : {std::size_t(1) << 10, std::size_t(100) << 10, std::size_t(10) << 20}) {
        const std::string doc = jsonRecords(n);
        bench::compareSides("JSON records decoded, " + bench::sizeName(n), doc.size(),
                            {{"OFJsonCoder decodeJson",
                              [&] {
                                  NSAutoreleasePool pool;
                                  if (!OFJsonCoder::decodeJson(doc)) std::abort();
                              }},
                             {"yajl parse, empty callbacks", [&] {
                                  if (!yajlParse(doc)) std::abort();
                              }}},
                            n > (1u << 20) ? 9 : 41);
    }
}

}  // namespace

int main(int argc, char** argv) {
    compareDigests();
    compareJsonDecoding();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
