// Sections as lists see them: which kind of row each table row is, how many
// rows a section shows, and the cell background's clipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../base/ViewRendering.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFResource.h"
#include "OFTableCellBackgroundView.h"
#include "OFTableCellHelper.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIGraphics.h"

namespace {

// Builds sections from small generated pages and compares what they report, row by row, with
// tables written by hand. A page from pageOf goes into a section, extra cells and open rows are
// set on it, then rowsOf reads the rows and expectRows checks them. Each test opens an autorelease
// pool first, since the objects it makes with NSMakeAutoreleased have to live until the last
// check. The final test stands apart: it draws a cell background offscreen and reads single
// pixels.
OFPaginatedSeries* pageOf(int count, int totalObjects = -1) {
    OFPaginatedSeries* page = OFPaginatedSeries::paginatedSeries();
    for (int i = 0; i < count; ++i) {
        // Ids are one ahead of positions: the object at index 0 has the id "1".
        auto* resource = NSMakeAutoreleased<OFResource>(
            [&](OFResource* r) { return r->initWithId(std::to_string(i + 1)); });
        page->addObject(resource);
    }
    // The default of -1 leaves the page without a header, while 0 still makes one that claims no
    // objects.
    if (totalObjects >= 0) {
        auto* header = NSCreate<OFPaginatedSeriesHeader>();
        header->setTotalObjects(totalObjects);
        page->setHeader(header);
    }
    return page;
}

// For a resource or its expanded view the index is the object's place in the page, not the table
// row. Trailing and past-the-end rows of a paged section carry the object count instead.
struct SectionRow {
    OFTableRowKind kind;
    unsigned index;
};

// The count may run beyond the section's last row, which is how the tests see the past-the-end
// answer.
std::vector<SectionRow> rowsOf(OFTableSectionDescription* section, unsigned n) {
    std::vector<SectionRow> rows;
    for (unsigned r = 0; r < n; ++r) {
        OFTableRowData data = section->gatherDataForRow(r);
        rows.push_back({data.kind, data.index});
    }
    return rows;
}

// The size check returns from this helper before the loop could read past the shorter list; the
// calling test still goes on.
void expectRows(const std::vector<SectionRow>& got, const std::vector<SectionRow>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << what << ": row " << i;
        EXPECT_EQ(got[i].index, want[i].index) << what << ": row " << i;
    }
}

}  // namespace

TEST(TableSectionDescription, RowKindsFollowLeadingExpandedAndTrailingRows) {
    NSAutoreleasePool pool;
    using K = OFTableRowKind;
    struct Case {
        const char* what;
        bool leading, trailing;
        int objects;
        // Object indexes, not table rows: {1} opens the second object wherever it lies.
        std::vector<unsigned> open;
        // Ends with exactly one past-the-end row, which the count check below relies on.
        std::vector<SectionRow> rows;
    };
    // In the first case three objects, a leading cell, a trailing cell and one open row make six
    // rows. The expanded view takes row 2, which moves object 1 to row 3.
    const std::vector<Case> cases = {
        {"leading, trailing, first of three open", true, true, 3, {0},
         {{K::OFTableRowKindLeadingCell, 0}, {K::OFTableRowKindResource, 0}, {K::OFTableRowKindExpandedView, 0},
          {K::OFTableRowKindResource, 1}, {K::OFTableRowKindResource, 2}, {K::OFTableRowKindTrailingCell, 3},
          {K::OFTableRowKindPastTheEnd, 3}}},
        {"trailing over an empty page", false, true, 0, {},
         {{K::OFTableRowKindTrailingCell, 0}, {K::OFTableRowKindPastTheEnd, 0}}},
        {"last of two open, no extra cells", false, false, 2, {1},
         {{K::OFTableRowKindResource, 0}, {K::OFTableRowKindResource, 1}, {K::OFTableRowKindExpandedView, 1},
          {K::OFTableRowKindPastTheEnd, 2}}},
        {"two neighbours open", true, false, 2, {0, 1},
         {{K::OFTableRowKindLeadingCell, 0}, {K::OFTableRowKindResource, 0}, {K::OFTableRowKindExpandedView, 0},
          {K::OFTableRowKindResource, 1}, {K::OFTableRowKindExpandedView, 1}, {K::OFTableRowKindPastTheEnd, 2}}},
    };
    for (const Case& c : cases) {
        OFTableSectionDescription* section = OFTableSectionDescription::sectionWithTitle("t", pageOf(c.objects));
        if (c.leading) section->setLeadingCellName("Lead");
        if (c.trailing) section->setTrailingCellName("Trail");
        for (unsigned i : c.open) section->setExpandedView(i, true);
        expectRows(rowsOf(section, static_cast<unsigned>(c.rows.size())), c.rows, c.what);
        // One less than the table, because the past-the-end row is not part of the section.
        EXPECT_EQ(section->countPageItems(), c.rows.size() - 1) << c.what;
    }
}

TEST(TableSectionDescription, StaticCellsComeAfterTheLeadingCell) {
    NSAutoreleasePool pool;
    NSMutableArray* cells = NSMutableArray::array();
    for (int i = 0; i < 2; ++i)
        cells->addObject(NSMakeAutoreleased<OFTableCellHelper>([](OFTableCellHelper* c) { return c->initOFTableCellHelper("S"); }));
    OFTableSectionDescription* section = OFTableSectionDescription::sectionWithTitleAndStaticCells("Menu", cells);
    section->setLeadingCellName("Lead");
    using K = OFTableRowKind;
    // Static cells are numbered from 0 without counting the leading cell, so row 1 is static cell
    // 0.
    expectRows(rowsOf(section, 4),
               {{K::OFTableRowKindLeadingCell, 0}, {K::OFTableRowKindStaticCell, 0}, {K::OFTableRowKindStaticCell, 1},
                {K::OFTableRowKindPastTheEnd, 0}},
               "static");
    EXPECT_EQ(section->countPageItems(), 3u);
}

TEST(TableSectionDescription, CountsOfTheWholeListAndANewPage) {
    NSAutoreleasePool pool;
    OFTableSectionDescription* section = OFTableSectionDescription::sectionWithTitle("", pageOf(25, 120));
    section->setTrailingCellName("Trail");
    section->setExpandedView(3, true);
    // 120 objects from the header, plus the trailing cell and one open row.
    EXPECT_EQ(section->countEntireItemSet(), 122u);
    // The same two extra rows on top of the 25 objects in the page.
    EXPECT_EQ(section->countPageItems(), 27u);
    EXPECT_TRUE(section->isRowFirstObject(0));
    // With object 3 open, its expanded view takes row 4 and each later object moves down by one,
    // so object 119 is at row 120.
    EXPECT_TRUE(section->isRowLastObject(120));

    // A new page closes every open row.
    section->setPage(pageOf(4));
    EXPECT_EQ(section->expandedViews(), std::vector<bool>(4, false));
    // Four objects and the trailing cell, whose name outlives the change of page.
    EXPECT_EQ(section->countPageItems(), 5u);

    // A header that claims fewer objects than are shown (or a negative count)
    // never makes the whole list shorter than what it holds.
    for (int total : {2, -7}) {
        // With a total of 2 against ten objects in the page, the answer has to be 10.
        OFTableSectionDescription* odd = OFTableSectionDescription::sectionWithTitle("", pageOf(10, total));
        EXPECT_EQ(odd->countEntireItemSet(), 10u) << total;
    }
}

TEST(TableCellBackgroundView, RoundedStylesClipTheCornersAndStyleThreeDoesNot) {
    NSAutoreleasePool pool;
    UIGraphicsBeginImageContext(CGSizeMake(8, 8));
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 8, 8));
    // Taken before the context ends, because afterwards it is no longer the current one.
    UIImage* red = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(red, nullptr);

    // True means that red reaches that corner, so false is the clipped case.
    struct Case {
        int style;
        bool topLeft, bottomLeft;
    };
    for (Case c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}, Case{3, true, true},
                   Case{7, true, true}}) {
        auto* view = NSMakeAutoreleased<OFTableCellBackgroundView>([](OFTableCellBackgroundView* v) {
            return v->initWithFrame(CGRectMake(0, 0, 100, 40), "", OFTableCellBackgroundView::kEdgeSquare);
        });
        EXPECT_EQ(view->image(), nullptr);
        view->setImage(red);
        view->setEdgeStyle(c.style);
        ViewRendering out(100, 40);
        out.draw(view);
        // One point in from the corner lies outside a rounded edge but inside a square one. Row 38
        // is the matching spot at the bottom of a view 40 high.
        EXPECT_EQ(out.at(1, 1).r > 200, c.topLeft) << "style " << c.style;
        EXPECT_EQ(out.at(1, 38).r > 200, c.bottomLeft) << "style " << c.style;
        // The middle must be red under every style; without this, a view that drew nothing would
        // pass for style 2.
        EXPECT_GT(out.at(50, 20).r, 200) << "style " << c.style;
    }
}
