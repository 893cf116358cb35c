// The social client's XML parser and element tree beside expat (alone and
// building the same tree), its JSON decoder and encoder beside yajl (parse
// alone, generator alone) and RapidJSON's DOM, on records and on documents of
// long text at 1 KB, 100 KB and 10 MB; its SHA-1 and HMAC-SHA1 beside
// OpenSSL's one-shot calls.
//
// First the side-by-side comparisons (BenchSideBySide.h: rounds interleaved,
// medians of thread CPU time, ratios ours over the peer's); then the Google
// Benchmark runs (skip them with --benchmark_filter=-).
#include <benchmark/benchmark.h>
#include <expat.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <yajl/yajl_gen.h>
#include <yajl/yajl_parse.h>

#include <unistd.h>

#include <memory>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchCallgrind.h"
#include "BenchSideBySide.h"

#include "HmacSha1.h"
#include "Sha1.h"

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSProcessHeap.h"
#include "OFJsonCoder.h"
#include "OFJsonParser.h"
#include "OFXmlElement.h"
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

// Few records with long strings: the time goes to the bytes, not the objects.
std::string jsonText(std::size_t size) {
    std::string para;
    while (para.size() < 4000) para += "The cave opens onto the sky \u00e9 and the \\\"bird\\\" flies on. ";
    std::string d = "{\"posts\": [";
    for (int i = 0; d.size() < size; ++i) {
        if (i) d += ",";
        d += "{\"id\": " + std::to_string(i) + ", \"body\": \"" + para.substr(0, std::min(para.size(), size / 2)) + "\"}";
    }
    return d + "]}";
}

// Records of a server reply's shape in XML, at least `size` bytes.
std::string xmlRecords(std::size_t size) {
    std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<leaderboards>\n";
    for (int i = 0; d.size() < size; ++i) {
        d += "  <leaderboard id=\"" + std::to_string(i) + "\" name=\"Cave &amp; Sky " + std::to_string(i) +
             "\" descending=\"true\">\n    <score rank=\"1\" value=\"" + std::to_string(i * 37) +
             "\">Player \xC3\xA9 " + std::to_string(i) + "</score>\n    <note>fast &lt;run&gt;</note>\n"
             "  </leaderboard>\n";
    }
    return d + "</leaderboards>\n";
}

// Few elements with long text nodes.
std::string xmlText(std::size_t size) {
    std::string para;
    while (para.size() < 4000) para += "The cave opens onto the sky \xC3\xA9 and the bird flies on &amp; on.\n";
    std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<posts>\n";
    for (int i = 0; d.size() < size; ++i)
        d += "<post id=\"" + std::to_string(i) + "\">" + para.substr(0, std::min(para.size(), size / 2)) + "</post>\n";
    return d + "</posts>\n";
}

const std::string& jsonDocument() {
    static const std::string doc = jsonRecords(1u << 20);
    return doc;
}

int noText(void*, const char*, int) { return 0; }
int noStart(void*, const char*, const char*, const char*, const XMLAttributeVector*) { return 0; }
int noEnd(void*, const char*, const char*, const char*) { return 0; }

// The Google Benchmark loop every run below shares: `parse` over `doc`, with
// the bytes processed counted.
template <class Parse>
void timeParses(benchmark::State& state, const std::string& doc, Parse parse) {
    for (auto _ : state) {
        if (!parse(doc)) {
            state.SkipWithError("parse failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

bool ourParserAlone(const std::string& doc);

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


void BM_XMLParser(benchmark::State& state) { timeParses(state, xmlDocument(), ourParserAlone); }
BENCHMARK(BM_XMLParser)->Unit(benchmark::kMillisecond);

void BM_Expat(benchmark::State& state) {
    timeParses(state, xmlDocument(), [](const std::string& doc) {
        XML_Parser p = XML_ParserCreateNS(nullptr, ' ');
        XML_SetElementHandler(p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
        // Fed in the same 512-byte blocks our parser reads.
        bool ok = true;
        for (std::size_t i = 0; ok && i < doc.size(); i += 512) {
            std::size_t n = std::min<std::size_t>(512, doc.size() - i);
            ok = XML_Parse(p, doc.data() + i, int(n), i + n == doc.size()) == XML_STATUS_OK;
        }
        XML_ParserFree(p);
        return ok;
    });
}
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);

// The whole decoder: the object graph of dictionaries, arrays and strings.
void BM_OFJsonDecoder(benchmark::State& state) {
    timeParses(state, jsonDocument(), [](const std::string& doc) {
        NSAutoreleasePool pool;
        return OFJsonCoder::decodeJson(doc) != nullptr;
    });
}
BENCHMARK(BM_OFJsonDecoder)->Unit(benchmark::kMillisecond);

// The event layer alone (values boxed, no delegate).
void BM_OFJsonParserEvents(benchmark::State& state) {
    timeParses(state, jsonDocument(), [](const std::string& doc) {
        NSAutoreleasePool pool;
        return NSCreate<OFJsonParser>()->parse(doc);
    });
}
BENCHMARK(BM_OFJsonParserEvents)->Unit(benchmark::kMillisecond);

void BM_YajlEmpty(benchmark::State& state) { timeParses(state, jsonDocument(), yajlParse); }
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

// One document of each shape and size the comparisons run over.
struct Document {
    std::string title;  // e.g. "JSON records ... 100 KB": shape and size
    std::string text;
    int rounds;         // fewer for 10 MB, whose calls are long
};

// Records, then long text, at 1 KB, 100 KB and 10 MB.
std::vector<Document> documents(const char* kind, std::string (*records)(std::size_t),
                                std::string (*text)(std::size_t)) {
    std::vector<Document> docs;
    for (int shape = 0; shape < 2; ++shape) {
        for (std::size_t n : {std::size_t(1) << 10, std::size_t(100) << 10, std::size_t(10) << 20}) {
            docs.push_back(Document{std::string(kind) + (shape == 0 ? " records" : " text"),
                                    shape == 0 ? records(n) : text(n), n > (1u << 20) ? 9 : 41});
            docs.back().title += " %s, " + bench::sizeName(n);
        }
    }
    return docs;
}

// The sides of one document compared, with the ratio the targets are set in:
// ours (first) over the peer named second.
void compareOn(const Document& doc, const char* action, std::size_t bytes, const std::vector<bench::Side>& sides) {
    std::string title = doc.title;
    title.replace(title.find("%s"), 2, action);
    auto medians = bench::compareSides(title, bytes, sides, doc.rounds);
    std::printf("  ours / %s: %.2f\n", sides[1].name, medians[0] / medians[1]);
}

// RapidJSON's whole DOM, the peer a user would pick for speed.
bool rapidParse(const std::string& doc) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseCommentsFlag>(doc.data(), doc.size());
    benchmark::DoNotOptimize(d);
    return !d.HasParseError();
}

void compareJsonDecodingShapes() {
    for (const Document& doc : documents("JSON", jsonRecords, jsonText)) {
        const std::string& text = doc.text;
        compareOn(doc, "decoded", text.size(),
                  {{"OFJsonCoder decodeJson",
                    [&] {
                        NSAutoreleasePool pool;
                        if (!OFJsonCoder::decodeJson(text)) std::abort();
                    }},
                   {"yajl parse",
                    [&] {
                        if (!yajlParse(text)) std::abort();
                    }},
                   {"RapidJSON Document::Parse", [&] {
                        if (!rapidParse(text)) std::abort();
                    }}});
    }
}

// yajl's generator writing the same document from the same graph shape: the
// graph is walked as plain C++ so only the writing is the peer's.
struct Node {
    enum Kind { Object, Array, String, Number, Bool, Null } kind;
    std::string text;               // string or number digits
    std::vector<std::string> keys;  // an object's member names, beside its elements
    std::vector<Node> elements;
};

void toNode(const rapidjson::Value& v, Node& n) {
    if (v.IsObject()) {
        n.kind = Node::Object;
        for (auto& m : v.GetObject()) {
            n.keys.emplace_back(m.name.GetString(), m.name.GetStringLength());
            n.elements.emplace_back();
            toNode(m.value, n.elements.back());
        }
    } else if (v.IsArray()) {
        n.kind = Node::Array;
        for (auto& e : v.GetArray()) {
            n.elements.emplace_back();
            toNode(e, n.elements.back());
        }
    } else if (v.IsString()) {
        n.kind = Node::String;
        n.text.assign(v.GetString(), v.GetStringLength());
    } else if (v.IsBool()) {
        n.kind = Node::Bool;
        n.text = v.GetBool() ? "1" : "";
    } else if (v.IsNull()) {
        n.kind = Node::Null;
    } else {
        n.kind = Node::Number;
        n.text = v.IsInt64() ? std::to_string(v.GetInt64()) : std::to_string(v.GetDouble());
    }
}

void yajlWrite(yajl_gen g, const Node& n) {
    switch (n.kind) {
    case Node::Object:
        yajl_gen_map_open(g);
        for (std::size_t i = 0; i < n.keys.size(); ++i) {
            yajl_gen_string(g, reinterpret_cast<const unsigned char*>(n.keys[i].data()), n.keys[i].size());
            yajlWrite(g, n.elements[i]);
        }
        yajl_gen_map_close(g);
        break;
    case Node::Array:
        yajl_gen_array_open(g);
        for (auto& e : n.elements) yajlWrite(g, e);
        yajl_gen_array_close(g);
        break;
    case Node::String: yajl_gen_string(g, reinterpret_cast<const unsigned char*>(n.text.data()), n.text.size()); break;
    case Node::Number: yajl_gen_number(g, n.text.data(), n.text.size()); break;
    case Node::Bool: yajl_gen_bool(g, !n.text.empty()); break;
    case Node::Null: yajl_gen_null(g); break;
    }
}

void compareJsonEncoding() {
    for (const Document& doc : documents("JSON", jsonRecords, jsonText)) {
        // Nulls are dropped by the decoder: the peers write what the graph holds.
        NSAutoreleasePool keep;
        NSObject* graph = OFJsonCoder::decodeJson(doc.text);
        const std::string ours = OFJsonCoder::encodeObject(graph);
        rapidjson::Document d;
        d.Parse(ours.data(), ours.size());
        if (d.HasParseError()) std::abort();
        Node root;
        toNode(d, root);
        const std::size_t bytes = ours.size();
        compareOn(doc, "encoded", bytes,
                  {{"OFJsonCoder encodeObject",
                    [&] {
                        NSAutoreleasePool pool;
                        if (OFJsonCoder::encodeObject(graph).size() != bytes) std::abort();
                    }},
                   {"yajl generator",
                    [&] {
                        yajl_gen g = yajl_gen_alloc(nullptr);
                        yajlWrite(g, root);
                        const unsigned char* buf;
                        size_t len;
                        yajl_gen_get_buf(g, &buf, &len);
                        benchmark::DoNotOptimize(buf);
                        yajl_gen_free(g);
                    }},
                   {"RapidJSON Writer", [&] {
                        rapidjson::StringBuffer sb;
                        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
                        d.Accept(w);
                        benchmark::DoNotOptimize(sb.GetString());
                    }}});
    }
}

// The tree expat's callbacks build when a program keeps the document: the
// same contents as an OFXmlElement tree, in plain C++ containers.
struct ExpatElement {
    std::string name;
    std::string value;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<ExpatElement>> children;
};

struct ExpatTreeBuilder {
    std::unique_ptr<ExpatElement> root;
    std::vector<ExpatElement*> open;
};

std::unique_ptr<ExpatElement> expatTree(const std::string& doc) {
    ExpatTreeBuilder b;
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &b);
    XML_SetElementHandler(
        p,
        [](void* u, const XML_Char* name, const XML_Char** atts) {
            auto* b = static_cast<ExpatTreeBuilder*>(u);
            auto e = std::make_unique<ExpatElement>();
            e->name = name;
            for (int i = 0; atts[i]; i += 2) e->attributes.emplace_back(atts[i], atts[i + 1]);
            ExpatElement* raw = e.get();
            if (b->open.empty()) b->root = std::move(e);
            else b->open.back()->children.push_back(std::move(e));
            b->open.push_back(raw);
        },
        [](void* u, const XML_Char*) { static_cast<ExpatTreeBuilder*>(u)->open.pop_back(); });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* s, int n) {
        auto* b = static_cast<ExpatTreeBuilder*>(u);
        if (!b->open.empty()) b->open.back()->value.append(s, std::size_t(n));
    });
    bool ok = XML_Parse(p, doc.data(), int(doc.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    if (!ok) std::abort();
    return std::move(b.root);
}

bool expatAlone(const std::string& doc) {
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetElementHandler(p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    bool ok = XML_Parse(p, doc.data(), int(doc.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok;
}

bool ourParserAlone(const std::string& doc) {
    XMLParser* p;
    XMLParser_Create(&p);
    p->charactersHandler = noText;
    p->ignorableWhitespaceHandler = noText;
    p->startElementHandler = noStart;
    p->endElementHandler = noEnd;
    XMLMemoryInput in{reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), 0};
    bool ok = XMLParser_Parse(p, XMLMemoryInputRead, &in, nullptr);
    XMLParser_Free(p);
    return ok;
}

void compareXml() {
    for (const Document& doc : documents("XML", xmlRecords, xmlText)) {
        const std::string& text = doc.text;
        compareOn(doc, "parsed", text.size(),
                  {{"XMLParser, empty callbacks",
                    [&] {
                        if (!ourParserAlone(text)) std::abort();
                    }},
                   {"expat", [&] {
                        if (!expatAlone(text)) std::abort();
                    }}});
        compareOn(doc, "tree", text.size(),
                  {{"OFXmlElement tree",
                    [&] {
                        NSAutoreleasePool pool;
                        if (!OFXmlElement::parseElementsFromData(text.data(), text.size())) std::abort();
                    }},
                   {"expat tree", [&] { benchmark::DoNotOptimize(expatTree(text)); }}});
        // The tree keeps attributes as bytes until asked: this is the cost when
        // a reader asks every element for its attribute dictionary.
        compareOn(doc, "tree, every attribute dictionary read", text.size(),
                  {{"OFXmlElement tree + attributes()",
                    [&] {
                        NSAutoreleasePool pool;
                        OFXmlElement* root = OFXmlElement::parseElementsFromData(text.data(), text.size());
                        if (!root) std::abort();
                        std::vector<OFXmlElement*> todo{root};
                        while (!todo.empty()) {
                            OFXmlElement* e = todo.back();
                            todo.pop_back();
                            benchmark::DoNotOptimize(e->attributes());
                            if (e->hasChildren())
                                for (NSObject* c : *e->children()) todo.push_back(static_cast<OFXmlElement*>(c));
                        }
                    }},
                   {"expat tree", [&] { benchmark::DoNotOptimize(expatTree(text)); }}});
    }
}

// ---- Instructions, counted by callgrind ----
//
// The decode's cost in instructions, which neither the machine's speed nor
// its load moves: the benchmark runs itself under callgrind once per side and
// size, and callgrind collects only inside birdCountedCall (see below).

using CountedRun = void (*)(const std::string&);

void countedOurs(const std::string& doc) {
    NSAutoreleasePool pool;
    if (!OFJsonCoder::decodeJson(doc)) std::abort();
}

void countedYajl(const std::string& doc) {
    if (!yajlParse(doc)) std::abort();
}

}  // namespace

// Outside the namespace and unmangled, so that callgrind's --toggle-collect
// finds it by this name.
extern "C" __attribute__((noinline)) void birdCountedCall(CountedRun run, const std::string& doc) {
    run(doc);
    asm volatile("" ::: "memory");
}

namespace {

// The child's side: one warm call of the same document, not counted, then the
// counted one.
int runCountedSide(const std::string& side, std::size_t bytes) {
    const std::string doc = jsonRecords(bytes);
    const CountedRun run = side == "ours" ? countedOurs : countedYajl;
    run(doc);
    birdCountedCall(run, doc);
    return 0;
}

// The instructions callgrind counted inside birdCountedCall in a child
// running `side` over records of `bytes`; -1 when it could not be run.
double countedInstructions(const std::string& valgrind, const std::string& self, const char* side, std::size_t bytes) {
    return bench::callgrindInstructions(valgrind, {"--collect-atstart=no", "--toggle-collect=birdCountedCall"}, self,
                                        {std::string("--counted-side=") + side, "--counted-bytes=" + std::to_string(bytes)});
}


// Records decoded at 1 KB, 100 KB and 10 MB: instructions per byte of ours
// and of yajl's parse alone and their ratio, each beside the thread CPU time
// of the same two sides measured in the same run, and how the decode's cost
// per byte moves from 100 KB to 10 MB.
void compareJsonDecodingInstructions(const std::string& self) {
    const std::string valgrind = bench::findValgrind();
    std::printf("JSON records decoded, counted in instructions (callgrind: one decode and its graph's release, "
                "after one warm decode of the same document)\n");
    if (valgrind.empty()) {
        std::printf("  valgrind is not installed (apt-get install valgrind): not counted\n");
        return;
    }
    double perByte100K = 0, perByte10M = 0;
    for (std::size_t n : {std::size_t(1) << 10, std::size_t(100) << 10, std::size_t(10) << 20}) {
        const std::string doc = jsonRecords(n);
        const double ours = countedInstructions(valgrind, self, "ours", n);
        const double yajl = countedInstructions(valgrind, self, "yajl", n);
        if (ours < 0 || yajl < 0) {
            std::printf("  %s: callgrind did not run\n", bench::sizeName(n).c_str());
            continue;
        }
        auto wall = bench::compareSides("  thread CPU, " + bench::sizeName(n), doc.size(),
                                        {{"OFJsonCoder decodeJson",
                                          [&] {
                                              NSAutoreleasePool pool;
                                              if (!OFJsonCoder::decodeJson(doc)) std::abort();
                                          }},
                                         {"yajl parse", [&] { countedYajl(doc); }}},
                                        n > (1u << 20) ? 9 : 41);
        const double bytes = double(doc.size());
        std::printf("  %-6s  instructions per byte: ours %.2f, yajl %.2f, ratio %.3f (at most 1.25);  "
                    "CPU ratio %.2f;  load average %s\n",
                    bench::sizeName(n).c_str(), ours / bytes, yajl / bytes, ours / yajl, wall[0] / wall[1],
                    bench::loadAverages().c_str());
        std::fflush(stdout);
        if (n == (std::size_t(100) << 10)) perByte100K = ours / bytes;
        if (n == (std::size_t(10) << 20)) perByte10M = ours / bytes;
    }
    if (perByte100K > 0 && perByte10M > 0)
        std::printf("  decode per byte, 10 MB over 100 KB: %.3f (within 1.10)\n", perByte10M / perByte100K);
}

}  // namespace

int main(int argc, char** argv) {
    // The heap as the game runs with it (UIApplicationMain sets it); every
    // side of a comparison shares the process and so the setting.
    NSProcessHeap::keepFreedMemory();
    // A child counted under callgrind: --counted-side=ours|yajl --counted-bytes=N.
    if (argc == 3 && std::strncmp(argv[1], "--counted-side=", 15) == 0 &&
        std::strncmp(argv[2], "--counted-bytes=", 16) == 0)
        return runCountedSide(argv[1] + 15, std::strtoull(argv[2] + 16, nullptr, 10));
    // --only=digests,decode,instructions,encode,xml runs those comparisons alone.
    std::string only = "digests,decode,instructions,encode,xml";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--only=", 7) != 0) continue;
        only = argv[i] + 7;
        for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
        --argc;
        --i;
    }
    auto wanted = [&](const char* name) { return ("," + only + ",").find(std::string(",") + name + ",") != std::string::npos; };
    if (wanted("digests")) compareDigests();
    if (wanted("decode")) compareJsonDecodingShapes();
    if (wanted("instructions")) compareJsonDecodingInstructions(std::filesystem::canonical("/proc/self/exe").string());
    if (wanted("encode")) compareJsonEncoding();
    if (wanted("xml")) compareXml();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
