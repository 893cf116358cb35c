// Tables through the real view tree: scripted fingers on a key window, cells
// counted as they are made and freed, updates checked against the counts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSException.h"
#include "Foundation/NSRunLoop.h"
#include "PlayOutAnimations.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewController.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UIWindow.h"

namespace {

// Drives a table view through a key window with scripted touches on a manual clock and compares
// what it shows with a small in-memory model. The fixture builds the window and table, `fill`
// loads the model and reloads, and `tap` and `swipe` send stamped touches. The model is both data
// source and delegate and logs selections, commits and index taps, so a test changes its rows,
// tells the table, then compares the log, the visible texts and the geometry. This counter is
// shared by the tests in the file, so it is read as a difference from a starting value.
int g_alive = 0;

// Raises the shared counter when constructed and lowers it when destroyed, so the counter shows
// how many cells exist, whether on screen or kept for reuse.
class CountedCell : public UITableViewCell {
    NS_CLASS(CountedCell, UITableViewCell)
    CountedCell() { ++g_alive; }
    ~CountedCell() override { --g_alive; }
};
NS_IMPLEMENT_CLASS(CountedCell, UITableViewCell)

// Sections of rows named "s.r"; every answer the table asks for is logged.
struct Model : UITableViewDataSource, UITableViewDelegate {
    // Outer index is the section, inner index the row. The table learns of a change here only
    // through a reload or an announced update.
    std::vector<std::vector<std::string>> rows;
    // May be shorter than the number of sections: a section beyond the end answers an empty title
    // and then takes no header room.
    std::vector<std::string> headers;
    std::vector<std::string> indexTitles;
    long sectionForTitle = -1;  // answer for every index title (-1: the index)
    bool blockSelection = false;
    // Applies `heightOverride` to row 1 of every section, not just the first.
    bool overrideRow1 = false;
    float heightOverride = 0;
    std::vector<std::string> log;
    long reportedExtra = 0;  // rows the count claims beyond what `rows` holds
    std::vector<std::string> asked;  // rows asked for that the model does not hold
    std::vector<Ref<UIView>> headerViews;  // a section's own header in place of its title

    long numberOfSectionsInTableView(UITableView*) override { return static_cast<long>(rows.size()); }
    long tableViewNumberOfRowsInSection(UITableView*, long s) override {
        return static_cast<long>(rows[static_cast<size_t>(s)].size()) + (s == 0 ? reportedExtra : 0);
    }
    // Reuses a cell under the identifier "row" when the table has one to give and makes a counted
    // one otherwise. The text is set on both paths, because a reused cell still carries the text
    // of its former row.
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* t, NSIndexPath* p) override {
        UITableViewCell* cell = t->dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = NSMakeAutoreleased<CountedCell>([](CountedCell* c) {
                return c->initWithStyle(UITableViewCellStyleDefault, "row");
            });
        const auto& section = rows[static_cast<size_t>(p->section())];
        // A row beyond the model gets the text "missing" and is noted in `asked` instead of being
        // read past the end of the vector. A test can then tell that the table used a stale row
        // number.
        const bool there = p->row() < static_cast<long>(section.size());
        if (!there) asked.push_back(std::to_string(p->section()) + "." + std::to_string(p->row()));
        cell->textLabel()->setText(there ? section[static_cast<size_t>(p->row())] : "missing");
        return cell;
    }
    std::string tableViewTitleForHeaderInSection(UITableView*, long s) override {
        return static_cast<size_t>(s) < headers.size() ? headers[static_cast<size_t>(s)] : "";
    }
    // A null answer leaves the section to its title, which is how the tests that fill only
    // `headers` get theirs.
    UIView* tableViewViewForHeaderInSection(UITableView*, long s) override {
        return static_cast<size_t>(s) < headerViews.size() ? headerViews[static_cast<size_t>(s)].get() : nullptr;
    }
    // A section with its own header view is as tall as that view's frame; the others fall back to
    // the delegate's default, which gives 22 for a titled section.
    float tableViewHeightForHeaderInSection(UITableView* t, long s) override {
        if (static_cast<size_t>(s) < headerViews.size()) return headerViews[static_cast<size_t>(s)]->frame().size.height;
        return UITableViewDelegate::tableViewHeightForHeaderInSection(t, s);
    }
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView*) override { return indexTitles; }
    long tableViewSectionForSectionIndexTitle(UITableView*, const std::string& title, long index) override {
        log.push_back("index " + title);
        return sectionForTitle >= 0 ? sectionForTitle : index;
    }
    // Only records the request, as style then section.row. The row stays in the model, so the
    // table keeps the same rows after a commit.
    void tableViewCommitEditingStyle(UITableView*, UITableViewCellEditingStyle style, NSIndexPath* p) override {
        log.push_back("commit " + std::to_string(style) + " " + std::to_string(p->section()) + "." + std::to_string(p->row()));
    }
    float tableViewHeightForRowAtIndexPath(UITableView* t, NSIndexPath* p) override {
        if (!overrideRow1 || p->row() != 1) return UITableViewDelegate::tableViewHeightForRowAtIndexPath(t, p);
        return heightOverride;  // row 1: the override, even when negative
    }
    // Answering null refuses the selection, and the table then does not go on to
    // `tableViewDidSelectRowAtIndexPath`. Both calls are logged so that their order can be
    // compared.
    NSIndexPath* tableViewWillSelectRowAtIndexPath(UITableView*, NSIndexPath* p) override {
        log.push_back("willSelect " + std::to_string(p->row()));
        return blockSelection ? nullptr : p;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath* p) override {
        log.push_back("didSelect " + std::to_string(p->row()));
    }
};

class TableViewTest : public testing::Test {
protected:
    void SetUp() override {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeKeyWindow();
        // At 276 points the table covers six rows of 44 and 12 points more, so seven rows show at
        // offset 0 and up to eight at offsets between rows.
        table = NSMakeAutoreleased<UITableView>([](UITableView* t) { return t->initWithFrame(CGRectMake(0, 0, 320, 276)); });
        window->addSubview(table);
    }
    void TearDown() override {
        table->removeFromSuperview();
        // The model is a member of the fixture and dies with it, so the table must drop both
        // pointers first in case it lives longer.
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
        UIWindow::resignKeyWindow();
        playOutAnimations(clock);
    }
    // Replaces all rows, with texts such as "1.2" for row 2 of section 1, and reloads. Titles,
    // header views and index titles are read by that reload, so a test sets them before calling
    // this. The log is left as it is.
    void fill(long sections, long perSection) {
        model.rows.assign(static_cast<size_t>(sections), {});
        for (long s = 0; s < sections; ++s)
            for (long r = 0; r < perSection; ++r)
                model.rows[static_cast<size_t>(s)].push_back(std::to_string(s) + "." + std::to_string(r));
        table->setDataSource(&model);
        table->setDelegate(&model);
        table->reloadData();
    }
    // The clock moves before the press and again before the lift, so touches in successive taps
    // carry rising times and each press lasts 0.05 s.
    void tap(CGPoint p) {
        clock.advance(0.05);
        input.touchDown(finger, p, clock.now());
        input.flush();
        clock.advance(0.05);
        input.touchUp(finger, p, clock.now());
        input.flush();
    }
    // Covers `dx` in four equal moves 0.02 s apart, all at the same height. A `dx` of -80 goes 20
    // points left per move and takes 0.08 s, and the lift comes at the last point.
    void swipe(CGPoint from, float dx) {
        clock.advance(0.05);
        input.touchDown(finger, from, clock.now());
        input.flush();
        for (int i = 1; i <= 4; ++i) {
            clock.advance(0.02);
            input.touchMove(finger, CGPointMake(from.x + dx * i / 4, from.y), clock.now());
            input.flush();
        }
        input.touchUp(finger, CGPointMake(from.x + dx, from.y), clock.now());
        input.flush();
    }
    // The texts of the visible cells, top first.
    std::vector<std::string> shown() {
        std::vector<std::string> texts;
        for (UITableViewCell* c : table->visibleCells()) texts.push_back(c->textLabel()->text());
        return texts;
    }

    // Declared first among the members, so it is constructed before them and destroyed after them.
    // Touch times come from here, which keeps the gestures independent of real time.
    NSManualMonotonicClock clock;
    UIWindow* window = nullptr;
    UITableView* table = nullptr;
    Model model;
    UITouchInput input;
    const UITouchInput::FingerID finger{3, 1};
};

// Checks the recycling of cells: 1000 rows of 44 points make 44000 points of content, yet the
// cells alive stay within the eight that can show at once.
TEST_F(TableViewTest, AThousandRowsKeepAtMostEightCellsAliveWhereverTheyScroll) {
    // Taken before the fill so that cells still alive from elsewhere do not count against the
    // limit.
    const int before = g_alive;
    fill(1, 1000);
    EXPECT_FLOAT_EQ(table->contentSize().height, 44000);
    EXPECT_LE(g_alive - before, 8);
    EXPECT_EQ(shown().front(), "0.0");
    // Step through the whole list a little at a time, at odd offsets too.
    for (float y = 0; y <= 44000 - 276; y += 37) {
        // Drained at the end of each pass, so objects autoreleased in one step do not stay alive
        // into the next and distort the count.
        NSAutoreleasePool pool;
        table->setContentOffset(CGPointMake(0, y));
        ASSERT_LE(g_alive - before, 8) << "at offset " << y;
        ASSERT_LE(table->cellCount(), 8u);
        // The rows that show are exactly those the view covers.
        const long first = static_cast<long>(y / 44);
        // The ceiling less one leaves out a row that merely begins at the bottom edge. At offset
        // 37 the edge is at 313, 313 / 44 is 7.11, and the last row is 7; with first row 0 that
        // makes eight. An edge at exactly 308 gives row 6.
        const long last = static_cast<long>(std::ceil((static_cast<double>(y) + 276) / 44)) - 1;
        ASSERT_EQ(table->indexPathsForVisibleRows().size(), static_cast<size_t>(last - first + 1)) << y;
        ASSERT_EQ(table->indexPathsForVisibleRows().front()->row(), first);
    }
    // Row 999 ends at 44000, and putting its bottom at the bottom of the view needs the offset
    // 44000 - 276 = 43724.
    table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(999, 0), UITableViewScrollPositionBottom, false);
    EXPECT_FLOAT_EQ(table->contentOffset().y, 44000 - 276);
    EXPECT_EQ(shown().back(), "0.999");
    EXPECT_LE(g_alive - before, 8);
    // Each cell sits where its row is.
    for (UITableViewCell* c : table->visibleCells()) {
        // Goes from cell to path and back, so a recycled cell still filed under its former row
        // would fail here.
        NSIndexPath* p = table->indexPathForCell(c);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(CGRectEqualToRect(c->frame(), table->rectForRowAtIndexPath(p)));
        EXPECT_EQ(table->cellForRowAtIndexPath(p), c);
    }
}

// Compares row and header positions with hand-worked sums, in both directions, then tries a row
// that does not exist and a height below zero.
TEST_F(TableViewTest, GeometryQueriesAndHeightsTheDelegateGetsWrong) {
    model.headers = {"First", "Second"};
    fill(2, 3);
    // Header 22, rows 44 each; section 1 starts after 22 + 3 * 44.
    struct Case {
        long section, row;
        float y, h;
    } cases[] = {{0, 0, 22, 44}, {0, 2, 110, 44}, {1, 0, 176, 44}, {1, 2, 264, 44}};
    for (const auto& c : cases) {
        const CGRect r = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(c.row, c.section));
        EXPECT_FLOAT_EQ(r.origin.y, c.y) << c.section << "." << c.row;
        EXPECT_FLOAT_EQ(r.size.height, c.h);
        // One point below the row's top edge lies inside that row, so the lookup must return the
        // path the rectangle came from.
        NSIndexPath* back = table->indexPathForRowAtPoint(CGPointMake(10, c.y + 1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->section(), c.section);
        EXPECT_EQ(back->row(), c.row);
    }
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, 5)), nullptr);  // on a header
    // The content ends at 2 * (22 + 3 * 44) = 308, so this point is below every row and has no
    // path.
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, 9000)), nullptr);
    EXPECT_FLOAT_EQ(table->rectForHeaderInSection(1).origin.y, 154);

    // A row past the end of its section is the caller's error, named as such.
    try {
        // The valid rows of section 1 are 0 to 2. The failure on the next line is reached only if
        // this call returns instead of throwing.
        table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 1));
        ADD_FAILURE() << "no assertion";
    } catch (const NSException& e) {
        EXPECT_NE(e.reason().find("row 3 of section 1"), std::string::npos) << e.reason();
        EXPECT_NE(e.reason().find("3 rows"), std::string::npos) << e.reason();
    }

    // A negative height takes no room.
    model.overrideRow1 = true;
    // Added as it stands, -30 would pull row 2 up to 14. Counted as zero, it leaves row 2 at 44,
    // directly below row 0.
    model.heightOverride = -30;
    model.headers.clear();
    table->reloadData();
    EXPECT_FLOAT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).size.height, 0);
    EXPECT_FLOAT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)).origin.y, 44);
    // With the titles cleared the headers take no room, and each of the two sections keeps two
    // rows of 44: 176 in all.
    EXPECT_FLOAT_EQ(table->contentSize().height, 4 * 44);
    EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)), nullptr);  // nothing to show
}

// Follows a selection through the delegate: refused, allowed, moved to another row, taken back,
// and not started at all by a drag.
TEST_F(TableViewTest, WillSelectAnsweringNilBlocksTheSelection) {
    fill(1, 5);
    model.blockSelection = true;
    tap(CGPointMake(100, 44 + 20));  // row 1
    EXPECT_EQ(model.log, (std::vector<std::string>{"willSelect 1"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);
    EXPECT_FALSE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0))->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0))->isHighlighted());

    model.blockSelection = false;
    model.log.clear();
    tap(CGPointMake(100, 44 + 20));
    tap(CGPointMake(100, 3 * 44 + 20));
    // The second tap moves the selection: row 3 becomes the selected one and row 1 loses its
    // selected state without a call from the test.
    EXPECT_EQ(model.log, (std::vector<std::string>{"willSelect 1", "didSelect 1", "willSelect 3", "didSelect 3"}));
    ASSERT_NE(table->indexPathForSelectedRow(), nullptr);
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 3);
    EXPECT_FALSE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0))->isSelected());
    EXPECT_TRUE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0))->isSelected());
    // Although the deselection is animated, the selected path and the cell's state must be gone at
    // once, with no frame run in between.
    table->deselectRowAtIndexPath(table->indexPathForSelectedRow(), true);
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);
    EXPECT_FALSE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0))->isSelected());

    // A finger that drags the list selects nothing.
    model.log.clear();
    clock.advance(0.1);
    input.touchDown(finger, CGPointMake(100, 200), clock.now());
    input.flush();
    // Five moves of 10 points take the finger from 200 to 150. It starts on row 4, which covers
    // 176 to 220, and the drag must take the press away from that row.
    for (int i = 1; i <= 5; ++i) {
        clock.advance(0.02);
        input.touchMove(finger, CGPointMake(100, 200 - 10.0f * i), clock.now());
        input.flush();
    }
    // Without a visible cell the loop below would check nothing and still pass.
    EXPECT_TRUE(table->visibleCells().size() > 0);
    for (UITableViewCell* c : table->visibleCells()) EXPECT_FALSE(c->isHighlighted());
    input.touchUp(finger, CGPointMake(100, 150), clock.now());
    input.flush();
    EXPECT_TRUE(model.log.empty());
}

// A list that reloads or updates while a finger rests on a row (a refresh's
// answer arriving mid-tap): the lift still selects that row where it is now,
// and nothing when the row has gone.
TEST_F(TableViewTest, ARowPressedWhileTheListReloadsIsSelectedOnTheLift) {
    struct Case {
        const char* name;
        // Runs between the press and the lift; it changes the model and then tells the table.
        std::function<void(Model&, UITableView*)> change;
        std::vector<std::string> log;
        const char* highlighted;  // the text of the highlighted cell while the finger rests; "" none
    };
    // The model is changed before the table is told, because the table compares its data source's
    // counts with the announced rows when the update closes.
    auto update = [](Model& m, UITableView* t, bool insert, long row) {
        auto& rows = m.rows[0];
        if (insert) rows.insert(rows.begin() + row, "new");
        else rows.erase(rows.begin() + row);
        t->beginUpdates();
        if (insert) t->insertRowsAtIndexPaths({NSIndexPath::indexPathForRow(row, 0)}, UITableViewRowAnimationNone);
        else t->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(row, 0)}, UITableViewRowAnimationNone);
        t->endUpdates();
    };
    const Case cases[] = {
        {"the same rows again", [](Model&, UITableView* t) { t->reloadData(); }, {"willSelect 2", "didSelect 2"}, "0.2"},
        {"a row fewer at the end",
         [](Model& m, UITableView* t) {
             m.rows[0].pop_back();
             t->reloadData();
         },
         {"willSelect 2", "didSelect 2"}, "0.2"},
        {"the pressed row gone in a reload",
         [](Model& m, UITableView* t) {
             // Keeps rows 0 and 1 only, so the pressed row 2 has no successor and the lift must
             // call neither delegate method.
             m.rows[0].resize(2);
             t->reloadData();
         },
         {}, ""},
        {"a row inserted above", [&](Model& m, UITableView* t) { update(m, t, true, 0); }, {"willSelect 3", "didSelect 3"}, "0.2"},
        {"a row deleted above", [&](Model& m, UITableView* t) { update(m, t, false, 0); }, {"willSelect 1", "didSelect 1"}, "0.2"},
        {"the pressed row deleted", [&](Model& m, UITableView* t) { update(m, t, false, 2); }, {}, ""},
    };
    // Height 108, inside row 2, which covers 88 to 132. The lift uses the same point even when the
    // pressed row has moved, so a table that looked up the row under the finger would select the
    // wrong one.
    const CGPoint row2 = CGPointMake(100, 2 * 44 + 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(1, 5);
        model.log.clear();
        clock.advance(0.05);
        input.touchDown(finger, row2, clock.now());
        input.flush();
        c.change(model, table);
        std::string lit;
        // Joins the texts of all highlighted cells, so a second highlighted cell would lengthen
        // the string and fail the comparison.
        for (UITableViewCell* cell : table->visibleCells())
            if (cell->isHighlighted()) lit += cell->textLabel()->text();
        EXPECT_EQ(lit, c.highlighted);
        clock.advance(0.05);
        input.touchUp(finger, row2, clock.now());
        input.flush();
        EXPECT_EQ(model.log, c.log);
        for (UITableViewCell* cell : table->visibleCells()) EXPECT_FALSE(cell->isHighlighted()) << cell->textLabel()->text();
        // The table is shared by all cases, so a selection left here would carry over into the
        // next one.
        if (table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(table->indexPathForSelectedRow(), false);
    }
}

// Announced inserts and deletes must explain the change in the data source's counts: old count
// plus inserted less deleted equals new count. The selection moves along with its row.
TEST_F(TableViewTest, UpdatesAreCheckedAgainstTheDataSourcesCounts) {
    fill(2, 4);
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0), false, UITableViewScrollPositionNone);
    // Two rows in at the top of section 0: the data source has them already.
    auto& rows = model.rows[0];
    rows.insert(rows.begin(), {"new.a", "new.b"});
    table->beginUpdates();
    // Paths of inserted rows name their places after the update, here 0 and 1, which pushes the
    // selected row from 2 to 4.
    table->insertRowsAtIndexPaths({NSIndexPath::indexPathForRow(0, 0), NSIndexPath::indexPathForRow(1, 0)},
                                  UITableViewRowAnimationNone);
    table->endUpdates();
    EXPECT_EQ(table->numberOfRowsInSection(0), 6);
    EXPECT_EQ(shown(), (std::vector<std::string>{"new.a", "new.b", "0.0", "0.1", "0.2", "0.3", "1.0"}));
    ASSERT_NE(table->indexPathForSelectedRow(), nullptr);
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 4);  // the selection follows its row
    EXPECT_TRUE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(4, 0))->isSelected());
    EXPECT_FLOAT_EQ(table->contentSize().height, 10 * 44);

    // A delete on its own.
    rows.erase(rows.begin() + 1);
    // Outside a begin and end pair a single call is a whole update of its own and is checked at
    // once. Taking out row 1 moves the selection from 4 to 3.
    table->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(1, 0)}, UITableViewRowAnimationNone);
    EXPECT_EQ(shown(), (std::vector<std::string>{"new.a", "0.0", "0.1", "0.2", "0.3", "1.0", "1.1"}));
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 3);

    // Counts that do not add up: the assertion names the section and the counts.
    rows.push_back("extra");  // one more row than announced
    try {
        // An empty insert announces nothing but still runs the check: the table knew 5 rows, the
        // data source now says 6, and 5 + 0 - 0 is not 6.
        table->insertRowsAtIndexPaths({}, UITableViewRowAnimationNone);
        ADD_FAILURE() << "no assertion";
    } catch (const NSException& e) {
        EXPECT_NE(e.reason().find("invalid number of rows in section 0"), std::string::npos) << e.reason();
        EXPECT_NE(e.reason().find("(6)"), std::string::npos) << e.reason();
        EXPECT_NE(e.reason().find("(5)"), std::string::npos) << e.reason();
        EXPECT_NE(e.reason().find("0 inserted, 0 deleted"), std::string::npos) << e.reason();
    }
    // The table holds what the data source says, not a half-done update.
    EXPECT_EQ(table->numberOfRowsInSection(0), 6);
    EXPECT_EQ(shown().at(5), "extra");
    // A delete of a row that was never there is refused the same way.
    EXPECT_THROW(table->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(40, 1)}, UITableViewRowAnimationNone),
                 NSException);
    EXPECT_EQ(table->numberOfRowsInSection(1), 4);
}

// Mixes a reload with an insert or delete in one block. The reload's row number belongs to the
// list before the block, whichever call comes first, and must be carried over to the row's new
// place.
TEST_F(TableViewTest, AReloadInAnUpdateBlockNamesTheRowAsItWasBeforeTheBlock) {
    struct Case {
        const char* name;
        long inserted, deleted, reloaded;  // -1: none; the reload names the row before the block
        bool reloadFirst;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"delete above", -1, 3, 4, false, {"0.0", "0.1", "0.2", "changed", "0.5"}},
        {"reload before the delete", -1, 3, 4, true, {"0.0", "0.1", "0.2", "changed", "0.5"}},
        {"the last row after a delete", -1, 4, 5, false, {"0.0", "0.1", "0.2", "0.3", "changed"}},
        {"insert above", 0, -1, 2, false, {"new", "0.0", "0.1", "changed", "0.3", "0.4", "0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(1, 6);
        auto& rows = model.rows[0];
        // Marked while the old numbering still holds. After deleting row 3, index 4 would be the
        // old row 5 and the wrong text would change.
        rows[static_cast<size_t>(c.reloaded)] = "changed";
        if (c.deleted >= 0) rows.erase(rows.begin() + c.deleted);
        if (c.inserted >= 0) rows.insert(rows.begin() + c.inserted, "new");
        // Clears what was noted earlier, so the final check covers only the rows asked for during
        // this block.
        model.asked.clear();
        auto paths = [](long row) { return std::vector<NSIndexPath*>{NSIndexPath::indexPathForRow(row, 0)}; };
        table->beginUpdates();
        if (c.reloadFirst) table->reloadRowsAtIndexPaths(paths(c.reloaded), UITableViewRowAnimationNone);
        if (c.deleted >= 0) table->deleteRowsAtIndexPaths(paths(c.deleted), UITableViewRowAnimationNone);
        if (c.inserted >= 0) table->insertRowsAtIndexPaths(paths(c.inserted), UITableViewRowAnimationNone);
        if (!c.reloadFirst) table->reloadRowsAtIndexPaths(paths(c.reloaded), UITableViewRowAnimationNone);
        table->endUpdates();
        // Proves that the right cell was refreshed. In the first case old row 4 is now row 3;
        // reloading new row 4 instead would leave the old text "0.4" on screen.
        EXPECT_EQ(shown(), c.after);
        // In the third case old row 5 is the last, and only rows 0 to 4 remain after the delete.
        // Using 5 unconverted would ask the model for a row it lacks and be noted here.
        EXPECT_EQ(model.asked, std::vector<std::string>{});
    }
}

// Reaches the delete button in two ways, by a swipe and by the editing control, and checks that
// only a tap on the button itself commits.
TEST_F(TableViewTest, SwipeToDeleteAndTheEditingControlsCommitADelete) {
    fill(1, 5);
    swipe(CGPointMake(200, 2 * 44 + 20), -80);
    UITableViewCell* cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0));
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_FALSE(cell->isSelected());
    UIButton* del = cell->deleteConfirmationButton();
    EXPECT_EQ(del->currentTitle(), "Delete");
    // Touches are given in window coordinates, so the middle of the button is converted out of its
    // own bounds first.
    const CGPoint mid = del->convertPointToWindow(CGPointMake(del->bounds().size.width / 2, del->bounds().size.height / 2));
    tap(mid);
    // The 1 is the delete style, and "0.2" is section 0, row 2, built from the path and not from
    // the cell's text.
    EXPECT_EQ(model.log, (std::vector<std::string>{"commit 1 0.2"}));
    EXPECT_FALSE(cell->showingDeleteConfirmation());

    // Editing mode: the control on the left brings the button; a tap elsewhere takes it away.
    model.log.clear();
    table->setEditing(true, false);
    UITableViewCell* row4 = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(4, 0));
    ASSERT_NE(row4->editingControl(), nullptr);
    UIButton* minus = row4->editingControl();
    tap(minus->convertPointToWindow(CGPointMake(11, 11)));
    ASSERT_TRUE(row4->showingDeleteConfirmation());
    // Lands on row 0, away from the button. It only puts the confirmation away: the empty log
    // below shows neither a commit nor a selection.
    tap(CGPointMake(160, 20));
    EXPECT_FALSE(row4->showingDeleteConfirmation());
    EXPECT_TRUE(model.log.empty());
    tap(minus->convertPointToWindow(CGPointMake(11, 11)));
    UIButton* confirm = row4->deleteConfirmationButton();
    tap(confirm->convertPointToWindow(CGPointMake(10, 10)));
    EXPECT_EQ(model.log, (std::vector<std::string>{"commit 1 0.4"}));
    // Swipes do nothing while editing.
    table->setEditing(false, false);
    // The cell still hands out its control after editing ends, so what is checked is that the
    // control has left the view tree.
    EXPECT_EQ(row4->editingControl()->superview(), nullptr);
}

// The data source, not the position of the title, decides where an index tap goes. Each section is
// 22 + 5 * 44 = 242 tall, so section 4 starts at 968, while title C by position would lead to
// section 2 at 484.
TEST_F(TableViewTest, ATapOnAnIndexTitleScrollsToTheSectionTheDataSourceNames) {
    model.headers = {"A", "B", "C", "D", "E", "F"};
    model.indexTitles = {"A", "B", "C", "D", "E", "F"};
    fill(6, 5);
    ASSERT_NE(table->indexView(), nullptr);
    UITableViewIndex* index = table->indexView();
    // The data source sends every title to section 4.
    model.sectionForTitle = 4;
    const CGRect third = index->rectForIndex(2);
    tap(index->convertPointToWindow(CGPointMake(third.origin.x + 5, third.origin.y + third.size.height / 2)));
    EXPECT_EQ(model.log, (std::vector<std::string>{"index C"}));
    EXPECT_FLOAT_EQ(table->contentOffset().y, table->rectForSection(4).origin.y);
    // The column stays on screen at the new offset.
    EXPECT_FLOAT_EQ(index->frame().origin.y, table->contentOffset().y);
    // The section's header shows at the top.
    NSIndexPath* top = table->indexPathsForVisibleRows().front();
    EXPECT_EQ(top->section(), 4);
    EXPECT_EQ(top->row(), 0);
}

// Views of a list that take no touches of their own pass them up their
// responder chain to the table: a section's header (a plain view holding a
// label, as a layout makes it) and an empty list's message (a label a layout
// left taking touches). A touch on one is the table's: a tap ends and selects
// nothing, a drag scrolls, and the rows still select.
TEST_F(TableViewTest, TouchesOnAHeaderOrAnEmptyListsMessageAreTheTables) {
    auto labelled = [](CGRect frame, const std::string& text) {
        UIView* view = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(frame); });
        UILabel* label = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(10, 5, 150, 20)); });
        label->setText(text);
        // Labels ignore touches by default. Turning them on makes the label the view that is hit,
        // so the touch has to climb from it to the table.
        label->setUserInteractionEnabled(true);
        view->addSubview(label);
        return view;
    };
    // Set before the fill, whose reload reads the heights. Each header is 30 tall, so the second
    // starts at 30 + 3 * 44 = 162.
    model.headerViews = {labelled(CGRectMake(0, 0, 320, 30), "Friends"), labelled(CGRectMake(0, 0, 320, 30), "Everyone")};
    fill(2, 3);  // headers at 0 and 162, the content 48 taller than the table
    ASSERT_FLOAT_EQ(table->rectForHeaderInSection(1).origin.y, 162);
    // Each header's label and the view round it.
    for (CGPoint at : {CGPointMake(50, 15), CGPointMake(250, 15), CGPointMake(50, 177), CGPointMake(250, 177)}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        playOutAnimations(clock);
        table->setContentOffset(CGPointZero);
        model.log.clear();
        tap(at);
        EXPECT_FALSE(table->isTracking());
        EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);

        clock.advance(0.05);
        input.touchDown(finger, at, clock.now());
        input.flush();
        // Ten moves of 4 points scroll 40, which stays within the 48 points available, so the
        // offset follows the finger exactly and no edge is involved.
        for (int i = 1; i <= 10; ++i) {
            clock.advance(0.02);
            input.touchMove(finger, CGPointMake(at.x, at.y - 4.0f * i), clock.now());
            input.flush();
        }
        EXPECT_TRUE(table->isDragging());
        EXPECT_FLOAT_EQ(table->contentOffset().y, 40);
        clock.advance(0.3);  // held still: no glide
        input.touchUp(finger, CGPointMake(at.x, at.y - 40), clock.now());
        input.flush();
        EXPECT_FALSE(table->isTracking());
        EXPECT_FLOAT_EQ(table->contentOffset().y, 40);
        EXPECT_TRUE(model.log.empty());
    }
    table->setContentOffset(CGPointZero);
    // Height 94 is in row 1, which covers 74 to 118 below the 30 point header and row 0.
    tap(CGPointMake(100, 30 + 44 + 20));
    EXPECT_EQ(model.log, (std::vector<std::string>{"willSelect 1", "didSelect 1"}));

    // An empty list showing its message.
    model.headerViews.clear();
    // With no sections there are no rows or headers above the footer, so the message starts at the
    // top of the content, where the two taps expect it.
    fill(0, 0);
    table->setTableFooterView(labelled(CGRectMake(0, 0, 320, 120), "Nothing here yet"));
    model.log.clear();
    for (CGPoint at : {CGPointMake(50, 15), CGPointMake(250, 80)}) {  // the label, the view round it
        SCOPED_TRACE(at.x);
        tap(at);
        EXPECT_FALSE(table->isTracking());
    }
    EXPECT_TRUE(model.log.empty());
}

// A table controller that supplies its own rows, so the test can see whether it stays connected to
// its table.
class ListScreen : public UITableViewController {
    NS_CLASS(ListScreen, UITableViewController)
    long rows = 30;
    long tableViewNumberOfRowsInSection(UITableView*, long) override { return rows; }
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* t, NSIndexPath*) override {
        UITableViewCell* c = t->dequeueReusableCellWithIdentifier("c");
        return c ? c : NSMakeAutoreleased<UITableViewCell>([](UITableViewCell* x) { return x->initWithStyle(UITableViewCellStyleDefault, "c"); });
    }
};
NS_IMPLEMENT_CLASS(ListScreen, UITableViewController)

TEST_F(TableViewTest, ATableControllersTableOutlivesASwapOfItsView) {
    auto* screen = NSCreate<ListScreen>();
    UITableView* table2 = screen->tableView();
    ASSERT_NE(table2, nullptr);
    EXPECT_EQ(screen->view(), table2);
    // The cast picks out the data source part of the controller, whose address may differ from
    // that of the object itself, before the pointers are compared.
    EXPECT_EQ(table2->dataSource(), static_cast<UITableViewDataSource*>(screen));
    // A screen wraps its table in a background view: the table stays the table.
    UIView* wrapper = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 276)); });
    table2->setFrame(wrapper->bounds());
    wrapper->addSubview(table2);
    // From here `view` and `tableView` are different objects. The controller must go on answering
    // with the table and not with its new root view.
    screen->setView(wrapper);
    EXPECT_EQ(screen->view(), wrapper);
    EXPECT_EQ(screen->tableView(), table2);
    window->addSubview(wrapper);
    // Called directly, since no container presents this controller. The first call loads the 30
    // rows, and the later one clears the selection.
    screen->viewWillAppear(false);  // the first appearance loads the rows
    EXPECT_EQ(table2->numberOfRowsInSection(0), 30);
    table2->selectRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0), false, UITableViewScrollPositionNone);
    screen->viewWillAppear(true);  // coming back: the selection goes
    EXPECT_EQ(table2->indexPathForSelectedRow(), nullptr);
    // Sent to the controller and checked on the table, and then on a cell, so the mode has to pass
    // through both.
    screen->setEditing(true, false);
    EXPECT_TRUE(table2->isEditing());
    EXPECT_NE(table2->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0))->editingControl(), nullptr);
    wrapper->removeFromSuperview();
}

}  // namespace
