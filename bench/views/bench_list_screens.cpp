// A dashboard list screen with 10, 1,000 and 10,000 rows: the answer arrives
// (sections made, every row measured on the one measuring cell, the table
// reloaded) and the list is scrolled to its end a screen at a time, each
// screen's cells made, configured and laid out. The figure is the time per
// row; it should not grow with the row count (within 20 %).
//
//   ./build/rel/bench/bench_list_screens
#include <benchmark/benchmark.h>

#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFControllerLoaderObjC.h"
#include "OFPaginatedSeries.h"
#include "OFResource.h"
#include "OFTableCellHelper.h"
#include "OFTableSequenceControllerHelper.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWindow.h"

namespace {

class OFBenchListRowCell : public OFTableCellHelper {
    NS_CLASS(OFBenchListRowCell, OFTableCellHelper)
public:
    void onResourceChanged(NSObject* resource) override {
        auto* r = static_cast<OFResource*>(resource);
        textLabel()->setText("Player " + r->resourceId());
        CGRect frame = this->frame();
        frame.size.height = r->resourceId().size() % 2 ? 44 : 52;
        setFrame(frame);
    }
};

class BenchListScreen : public OFTableSequenceControllerHelper {
    NS_CLASS(BenchListScreen, OFTableSequenceControllerHelper)
public:
    void populateResourceControllerMap(OFResourceControllerMap& map) override { map[OFResource::staticClass()] = "BenchListRow"; }
    NSObject* getService() override { return nullptr; }
    void doIndexActionOnSuccessInvocation(OFInvocation*, OFInvocation*) override {}
    std::string getNoDataFoundMessage() override { return "None"; }
    std::string actionCellClassName() override { return ""; }
    void actionPressedForTag(int, NSIndexPath*) override {}
    bool allowPagination() override { return false; }
};

}  // namespace

NS_IMPLEMENT_CLASS(OFBenchListRowCell, OFTableCellHelper)
NS_IMPLEMENT_CLASS(BenchListScreen, OFTableSequenceControllerHelper)

namespace {

void BM_ReloadAndScrollToTheEnd(benchmark::State& state) {
    NSAutoreleasePool outer;
    // The cells are found under the names the client sets while it starts.
    OFControllerLoaderObjC::setAssetFileSuffix("Of");
    OFControllerLoaderObjC::setClassNamePrefix("OF");
    const long n = state.range(0);
    UIWindow* window = NSRetain(NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); }));
    BenchListScreen* screen = NSRetain(NSCreate<BenchListScreen>());
    window->addSubview(screen->view());
    screen->view()->setFrame(CGRectMake(0, 0, 320, 436));
    Ref<OFPaginatedSeries> answer = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < n; ++i)
        answer->addObject(NSMakeAutoreleased<OFResource>([&](OFResource* r) { return r->initWithId(std::to_string(i + 1)); }));
    UITableView* table = screen->tableView();
    for (auto _ : state) {
        NSAutoreleasePool pool;
        screen->setSections(nullptr);
        screen->_onDataLoadedWrapper(answer);
        table->layoutIfNeeded();
        const float max = table->maximumContentOffset().y;
        for (float y = 0;; y += 436) {
            table->setContentOffset(CGPointMake(0, y < max ? y : max));
            table->layoutIfNeeded();
            if (y >= max) break;
        }
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.counters["per row"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
    screen->view()->removeFromSuperview();
    NSRelease(screen);
    NSRelease(window);
}
BENCHMARK(BM_ReloadAndScrollToTheEnd)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
