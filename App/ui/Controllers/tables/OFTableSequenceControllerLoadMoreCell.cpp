/*
 * Builds and updates the row that ends a paged list. A new resource supplies a page header, which
 * is kept, and its counts become the two label texts; switching to loading replaces them with a
 * spinner and one word. Both paths go through setIsLoading, which first makes sure the tagged
 * views exist and afterwards clears the row's selection. The kept header is what lets the idle
 * text come back once loading ends, without setting the resource again.
 */
#include "OFTableSequenceControllerLoadMoreCell.h"

#include "Foundation/NSStringFormat.h"
#include "OFColors.h"
#include "OFImageLoader.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"

NS_IMPLEMENT_CLASS(OFTableSequenceControllerLoadMoreCell, OFTableCellHelper,
    cls.field("backgroundImageView", &OFTableSequenceControllerLoadMoreCell::mBackgroundImageView);
)

OFTableSequenceControllerLoadMoreCell::~OFTableSequenceControllerLoadMoreCell() = default;

// The base has to be initialised first, since the views are added to its content view. A false
// from the base is passed on before any view is made.
bool OFTableSequenceControllerLoadMoreCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    if (!OFTableCellHelper::initOFTableCellHelper(reuseIdentifier)) return false;
    ensureViews();
    return true;
}

// Views are found by tag rather than by member, so a cell that already has tags 1, 2 and 3 is left
// exactly as it is. This makes repeated calls harmless: setIsLoading calls it each time and adds
// nothing after the first.
void OFTableSequenceControllerLoadMoreCell::ensureViews() {
    UIView* content = contentView();
    if (content->viewWithTag(1) && content->viewWithTag(2) && content->viewWithTag(3)) return;
    CGRect frame = this->frame();
    // The height is fixed at 50 before the subviews are laid out, because the panel takes its size
    // from this frame and the labels take their width from it.
    frame.size.height = 50;
    setFrame(frame);
    // The list leaves this cell unskinned: it brings its own dark panel.
    mBackgroundImageView = NSMakeAutoreleased<UIImageView>(
        [](UIImageView* v) { return v->initWithImage(OFImageLoader::loadImage("OFLeadingCellBackground.png")); });
    mBackgroundImageView->setFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
    mBackgroundImageView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Without the image a plain dark green stands in, so that the white text stays readable.
    if (!mBackgroundImageView->image())
        mBackgroundImageView->setBackgroundColor(OFColors::darkGreen());
    setBackgroundView(mBackgroundImageView);
    auto* indicator = NSMakeAutoreleased<UIActivityIndicatorView>(
        [](UIActivityIndicatorView* v) { return v->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleWhite); });
    indicator->setFrame(CGRectMake(12, 15, 20, 20));
    indicator->setTag(1);
    content->addSubview(indicator);
    // Both labels start at x 44, clear of the spinner, which ends at 32. Taking 56 off the width
    // leaves 12 points free on the right: a 320 wide cell gets labels 264 wide.
    UILabel* main = NSMakeAutoreleased<UILabel>(
        [&](UILabel* l) { return l->initWithFrame(CGRectMake(44, 8, frame.size.width - 56, kIdleLabelHeight)); });
    main->setTag(2);
    main->setFont(UIFont::boldSystemFontOfSize(15));
    main->setTextColor(UIColor::whiteColor());
    main->setBackgroundColor(UIColor::clearColor());
    main->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    content->addSubview(main);
    UILabel* detail = NSMakeAutoreleased<UILabel>(
        [&](UILabel* l) { return l->initWithFrame(CGRectMake(44, 27, frame.size.width - 56, 15)); });
    detail->setTag(3);
    detail->setFont(UIFont::systemFontOfSize(12));
    detail->setTextColor(UIColor::colorWithRed(0.8f, 0.85f, 0.8f, 1));
    detail->setBackgroundColor(UIColor::clearColor());
    detail->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    content->addSubview(detail);
}

// The header must be stored before setIsLoading(false), which reads it to write the texts. A
// resource that is not a section, or a section without a page, clears the header, and the cell
// then reads "No More To Load" and "Showing 0 of 0".
void OFTableSequenceControllerLoadMoreCell::onResourceChanged(NSObject* resource) {
    auto* section = dynamic_cast<OFTableSectionDescription*>(resource);
    mLastLoadedPageHeader = section && section->page() ? section->page()->header() : nullptr;
    setIsLoading(false);
}

void OFTableSequenceControllerLoadMoreCell::setIsLoading(bool loading) {
    ensureViews();
    UIView* content = contentView();
    auto* indicator = dynamic_cast<UIActivityIndicatorView*>(content->viewWithTag(1));
    auto* main = dynamic_cast<UILabel*>(content->viewWithTag(2));
    auto* detail = dynamic_cast<UILabel*>(content->viewWithTag(3));
    mIsLoading = loading;
    if (indicator) {
        if (loading)
            indicator->startAnimating();
        else
            indicator->stopAnimating();
    }
    // Idle, the main label covers y 8 to 23 and leaves room for the detail label at 27. While
    // loading the detail text is empty, so the main label can grow to 34, more level with the
    // spinner.
    auto setMainHeight = [&](float height) {
        if (!main) return;
        CGRect frame = main->frame();
        frame.size.height = height;
        main->setFrame(frame);
    };
    if (loading) {
        if (main) main->setText("Loading");
        if (detail) detail->setText("");
        setMainHeight(kLoadingLabelHeight);
    } else {
        setMainHeight(kIdleLabelHeight);
        OFPaginatedSeriesHeader* header = mLastLoadedPageHeader;
        // Page headers come from the server: a total below what is shown or
        // a zero page size must not give negative or absurd counts.
        int total = header && header->totalObjects() > 0 ? header->totalObjects() : 0;
        int shown = 0;
        // No header counts as the end of the list. On the last page the whole total is reported as
        // shown, and taps no longer highlight the row.
        if (!header || header->isLastPageLoaded()) {
            if (main) main->setText("No More To Load");
            shown = total;
            setSelectionStyle(UITableViewCellSelectionStyleNone);
        } else {
            // A reused cell that ended a list before offers pages again.
            setSelectionStyle(UITableViewCellSelectionStyleBlue);
            int perPage = header->perPage() > 0 ? header->perPage() : 0;
            // Widened before multiplying, so that large values from the server cannot overflow an
            // int; the result is then held between 0 and total.
            long long product = static_cast<long long>(header->currentPage()) * perPage;
            shown = product < 0 ? 0 : (product > total ? total : static_cast<int>(product));
            int more = perPage;
            // Only the page before the last offers a partial count. With 45 objects, 20 per page
            // and 3 pages, page 1 gives "Load 20 More" and "Showing 20 of 45"; page 2 gives "Load
            // 5 More" and "Showing 40 of 45".
            if (header->currentPage() == header->totalPages() - 1) more = total - shown;
            if (more < 0) more = 0;
            if (main) main->setText(NSFormat("Load %d More", more));
        }
        if (detail) detail->setText(NSFormat("Showing %d of %d", shown, total));
    }
    // Inside a table the deselection goes through the table, which keeps its own record of the
    // selected row; clearing only the cell would leave that record behind. A cell without a table
    // clears its own state.
    if (UITableView* table = tableView()) {
        if (NSIndexPath* path = table->indexPathForCell(this)) table->deselectRowAtIndexPath(path, true);
    } else {
        setSelected(false, true);
    }
}
