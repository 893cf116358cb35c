// Tables as they scroll: a frame moves the list by one screen and renders
// every cell that shows (each cell's layer drawn again, as new rows bring new
// text), for lists of 10 and of 10,000 rows of 44 points in a 276-point
// view. A list of 10 rows has less than two screens, so it swings between
// its two ends; the long one walks on a screen at a time. The cost per frame
// should not depend on the row count. Beside it, the cost of realising the
// cell of one row far away (a jump to a row, its cell made and placed) for
// lists of 10 to 1,000,000 rows: flat in the row count.
//
//   ./build/rel/bench/bench_tables
#include <benchmark/benchmark.h>

#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWindow.h"

namespace {

struct Rows : UITableViewDataSource {
    long count = 0;
    long realised = 0;
    long tableViewNumberOfRowsInSection(UITableView*, long) override { return count; }
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* t, NSIndexPath* p) override {
        ++realised;
        UITableViewCell* cell = t->dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = NSMakeAutoreleased<UITableViewCell>(
                [](UITableViewCell* c) { return c->initWithStyle(UITableViewCellStyleSubtitle, "row"); });
        cell->textLabel()->setText("Player " + std::to_string(p->row()));
        cell->detailTextLabel()->setText("score " + std::to_string(p->row() * 37 % 10000));
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        return cell;
    }
};

struct Fixture {
    Rows rows;
    UIWindow* window = nullptr;
    UITableView* table = nullptr;
    explicit Fixture(long count) {
        rows.count = count;
        window = NSRetain(NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); }));
        table = NSRetain(NSMakeAutoreleased<UITableView>([](UITableView* t) { return t->initWithFrame(CGRectMake(0, 0, 320, 276)); }));
        table->setDataSource(&rows);
        window->addSubview(table);
        table->reloadData();
    }
    ~Fixture() {
        table->removeFromSuperview();
        table->setDataSource(nullptr);
        NSRelease(table);
        NSRelease(window);
    }
};

// Renders the layers of a view and its subviews that are marked.
void render(UIView* v) {
    v->layoutIfNeeded();
    v->displayLayerIfNeeded();
    for (const auto& s : v->subviewList()) render(s.get());
}

void markAll(UIView* v) {
    v->setNeedsDisplay();
    for (const auto& s : v->subviewList()) markAll(s.get());
}

void BM_ScrollOneScreenPerFrame(benchmark::State& state) {
    NSAutoreleasePool outer;
    Fixture f(state.range(0));
    const float screen = 276;
    const float max = f.table->maximumContentOffset().y;
    float y = 0;
    long frames = 0;
    f.rows.realised = 0;
    for (auto _ : state) {
        NSAutoreleasePool pool;
        if (max < 2 * screen) y = y == 0 ? max : 0;  // a short list swings end to end
        else y = y + screen > max ? 0 : y + screen;
        f.table->setContentOffset(CGPointMake(0, y));
        for (UITableViewCell* c : f.table->visibleCells()) markAll(c);
        render(f.table);
        ++frames;
    }
    state.counters["cells realised per frame"] = static_cast<double>(f.rows.realised) / static_cast<double>(frames);
    state.counters["cells alive"] = static_cast<double>(f.table->cellCount());
}
BENCHMARK(BM_ScrollOneScreenPerFrame)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RealiseOneFarRow(benchmark::State& state) {
    NSAutoreleasePool outer;
    Fixture f(state.range(0));
    const long n = state.range(0);
    long i = 0;
    for (auto _ : state) {
        NSAutoreleasePool pool;
        // Alternate between the two ends so that every jump makes new cells.
        const long row = (i++ & 1) ? n - 1 : 0;
        f.table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0), UITableViewScrollPositionMiddle, false);
        benchmark::DoNotOptimize(f.table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    state.counters["rows realised per jump"] = static_cast<double>(f.rows.realised) / static_cast<double>(i + 1);
}
BENCHMARK(BM_RealiseOneFarRow)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
