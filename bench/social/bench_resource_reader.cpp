// A 1 MB list reply (about 4,000 "user" elements with every field, in
// "resource_sections") read into resources through a service map, beside
// expat parsing the same bytes with empty callbacks.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFPaginatedSeries.h"
#include "OFResource.h"
#include "OFUser.h"
#include "OFXmlElement.h"

namespace {

// Both benchmarks take the document by reference before their timed loops, so building it, done
// once on the first call by the static's initialiser, is not counted in either figure.
const std::string& reply() {
    static const std::string doc = [] {
        std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resource_sections>";
        int id = 1;
        for (const char* section : {"Online Now", "Everyone"}) {
            // The section's identifier takes the id of its first user, since id runs on across
            // sections: s1 holds users 1 to 2000, s2001 holds 2001 to 4000. The paging numbers are
            // literals and must change with the loop bound below.
            d += std::string("<resource_section><name>") + section + "</name><identifier>s" + std::to_string(id) +
                 "</identifier><resources><pagination_header><current_page>1</current_page><total_pages>1"
                 "</total_pages><per_page>2000</per_page><total_entries>2000</total_entries></pagination_header>";
            for (int i = 0; i < 2000; ++i, ++id) {
                std::string n = std::to_string(id);
                // The reference in every name makes a parser decode an entity instead of passing
                // the text through as one plain run.
                d += "<user><id>" + n + "</id><name>Player &amp; " + n +
                     "</name><profile_picture_url>http://img.example/p/" + n +
                     ".png</profile_picture_url><profile_picture_source>Upload</profile_picture_source>"
                     "<uses_facebook_profile_picture>0</uses_facebook_profile_picture><last_played_game_id>" + n +
                     "</last_played_game_id><last_played_game_name>Cave Bird</last_played_game_name><gamer_score>" +
                     std::to_string(id * 7) + "</gamer_score><following_local_user>1</following_local_user>"
                     "<followed_by_local_user>0</followed_by_local_user><online>1</online><lat>52.5200</lat>"
                     "<lng>13.4050</lng></user>";
            }
            d += "</resources></resource_section>";
        }
        return d + "</resource_sections>";
    }();
    return doc;
}

void BM_ResourceReader(benchmark::State& state) {
    const std::string& doc = reply();
    const OFResourceMap map{{OFUser::getResourceName(), OFUser::staticClass()}};
    for (auto _ : state) {
        // One pool per iteration: what the iteration autoreleases is freed at its end, inside the
        // timing, and does not pile up over the run.
        NSAutoreleasePool pool;
        OFXmlElement* root = OFXmlElement::wellFormedElementFromData(doc.data(), doc.size());
        OFPaginatedSeries* series = OFResource::resourcesFromXml(root, map);
        // Two is the number of sections, the top level of the series, not of users.
        if (!series || series->count() != 2) state.SkipWithError("reply not read");
        benchmark::DoNotOptimize(series);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
    // Two sections of 2000 users, written by hand: keep it in step with reply().
    state.counters["users"] = 4000;
    state.counters["reply_bytes"] = double(doc.size());
}
BENCHMARK(BM_ResourceReader)->Unit(benchmark::kMillisecond);

void BM_ExpatEmpty(benchmark::State& state) {
    const std::string& doc = reply();
    for (auto _ : state) {
        // A parser that has taken its final buffer accepts no further document, so each iteration
        // makes and frees its own, and that cost is timed too.
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetElementHandler(p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
        // The final 1 marks the end of input, so an unclosed element counts as an error. The
        // length is an int, which bounds the document below 2 GB.
        if (XML_Parse(p, doc.data(), int(doc.size()), 1) != XML_STATUS_OK) state.SkipWithError("expat failed");
        XML_ParserFree(p);
    }
    // Same bytes per iteration as BM_ResourceReader, so the two rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ExpatEmpty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
