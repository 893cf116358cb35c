// The social client's XML parser and JSON decoder on a 1 MB document, beside
// expat and yajl reading the same bytes with empty callbacks.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <yajl/yajl_parse.h>

#include <string>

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

}  // namespace

BENCHMARK_MAIN();
