// Server texts with thousands of tags (unclosed font tags, nested underline
// tags, colour and unknown tags) parsed into attributed text for a link
// label, from 500 to 32,000 tags of each kind. The time per tag should not
// grow with the count: the reported complexity is O(N).
//
//   ./build/rel/bench/bench_markup
#include <benchmark/benchmark.h>

#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFLinkLabel.h"
#include "OFLogging.h"
#include "OFMarkupLanguage.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

namespace {

std::string markedUp(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "<font=Helvetica@12>";  // never closed
    for (size_t i = 0; i < n; ++i) s += "<underline>";
    s += std::string(n, 'x');
    for (size_t i = 0; i < n; ++i) s += "</underline>";
    for (size_t i = 0; i < n; ++i) s += "a<color=#FF0000FF>b</color><x>c</x>";
    return s;
}

void BM_ParseMarkup(benchmark::State& state) {
    NSAutoreleasePool outer;
    OFLogging::setLoggingLevel(0);
    OFLinkLabel* label =
        NSMakeAutoreleased<OFLinkLabel>([](OFLinkLabel* l) { return l->initWithFrame(CGRectMake(0, 0, 200, 40)); });
    label->setFont(UIFont::fontWithName("Helvetica", 17));
    label->setTextColor(UIColor::blackColor());
    const std::string text = markedUp(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        NSAutoreleasePool pool;
        benchmark::DoNotOptimize(OFMarkupLanguage::attributedStringByParsingMarkup(text, label));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ParseMarkup)->RangeMultiplier(4)->Range(500, 32000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
