/*
 * Lays out a header label between optional icons and keeps the header container clear of the icons
 * as they appear. Initialisation builds hidden icons and a wide header; the enable methods show an
 * icon and narrow the header, and the disable methods for the right side hide icons and widen it
 * again. The comparison methods build on these and fill the icons with pictures. Taps on the left
 * and right icons travel through the stored selectors to the callback target.
 */
#include "OFDefaultLeadingCell.h"

#include "OFImageLoader.h"
#include "OFTableCellBackgroundView.h"
#include "OFUser.h"
#include "UIKit/UIFont.h"
#include "VuzoVedev.h"

// makeViews wires the icons to these methods by name, so a method renamed here must be renamed in
// its sel() call too.
NS_IMPLEMENT_CLASS(OFDefaultLeadingCell, OFTableCellHelper,
    cls.field("headerLabel", &OFDefaultLeadingCell::mHeaderLabel);
    cls.field("headerContainerView", &OFDefaultLeadingCell::mHeaderContainerView);
    cls.field("leftIconView", &OFDefaultLeadingCell::mLeftIconView);
    cls.field("rightIconView", &OFDefaultLeadingCell::mRightIconView);
    cls.field("secondFromRightIconView", &OFDefaultLeadingCell::mSecondFromRightIconView);
    cls.method("onClickedLeftIcon", &OFDefaultLeadingCell::onClickedLeftIcon);
    cls.method("onClickedRightIcon", &OFDefaultLeadingCell::onClickedRightIcon);
    cls.method("onClickedSecondFromRightIcon", &OFDefaultLeadingCell::onClickedSecondFromRightIcon);
)

OFDefaultLeadingCell::~OFDefaultLeadingCell() = default;

// The position flags are ignored: the cell gets the same image wherever it stands, for both its
// normal and its selected background.
void OFDefaultLeadingCell::configureSelfAsLeading(bool, bool, bool) {
    UIImage* image = OFImageLoader::loadImage("OFLeadingCellBackground.png");
    for (bool selected : {false, true}) {
        auto* view = dynamic_cast<OFTableCellBackgroundView*>(selected ? selectedBackgroundView() : backgroundView());
        // The cast gives null both when there is no background and when it is a view of another
        // class; either way a default square one takes its place.
        if (!view) {
            view = OFTableCellBackgroundView::defaultBackgroundView();
            if (selected) setSelectedBackgroundView(view);
            else setBackgroundView(view);
        }
        view->setImage(image);
    }
}

bool OFDefaultLeadingCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    if (!OFTableCellHelper::initOFTableCellHelper(reuseIdentifier)) return false;
    makeViews();
    return true;
}

void OFDefaultLeadingCell::makeViews() {
    // An existing container means the views are already there, so nothing is built or added twice.
    if (mHeaderContainerView) return;
    setFrame(CGRectMake(0, 0, 320, 44));
    UIView* content = contentView();
    // 10 + 300 leaves a margin of 10 on each side of the 320 point cell.
    mHeaderContainerView = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(10, 0, 300, 44)); });
    content->addSubview(mHeaderContainerView);
    mHeaderLabel = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(0, 0, 300, 44)); });
    mHeaderLabel->setFont(UIFont::boldSystemFontOfSize(15));
    mHeaderLabel->setTextColor(UIColor::whiteColor());
    mHeaderLabel->setBackgroundColor(UIColor::clearColor());
    mHeaderLabel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    mHeaderContainerView->addSubview(mHeaderLabel);
    // Each icon is 32 points square and starts at y 6, which centres it in the 44 point row (6 +
    // 32 + 6). It stays hidden until an enable method shows it.
    auto icon = [&](float x, SEL action) {
        OFImageView* view = NSMakeAutoreleased<OFImageView>([&](OFImageView* v) { return v->initWithFrame(CGRectMake(x, 6, 32, 32)); });
        view->setHidden(true);
        view->addTarget(this, action, UIControlEventTouchUpInside);
        content->addSubview(view);
        return view;
    };
    mLeftIconView = icon(6, sel("onClickedLeftIcon"));
    // This icon covers 238 to 270 and the right one 280 to 312, so kIconGap lies between them.
    mSecondFromRightIconView = icon(238, sel("onClickedSecondFromRightIcon"));
    mRightIconView = icon(280, sel("onClickedRightIcon"));
}

void OFDefaultLeadingCell::onClickedLeftIcon() {
    // A tap does nothing until both the target and the selector are set. The target is a plain
    // pointer that this cell does not retain, so its owner must keep it alive or clear it.
    if (mCallbackTarget && mLeftIconSelector) mCallbackTarget->performSelector(mLeftIconSelector);
}

void OFDefaultLeadingCell::onClickedRightIcon() {
    if (mCallbackTarget && mRightIconSelector) mCallbackTarget->performSelector(mRightIconSelector);
}

void OFDefaultLeadingCell::enableLeftIconView() {
    if (!mLeftIconView || !mHeaderContainerView) return;
    mLeftIconView->setHidden(false);
    CGRect icon = mLeftIconView->frame();
    // With the icon at 6, the limit is 6 + 32 + 10 = 48. A header at 10 with width 300 moves to 48
    // and loses 38 of its width, so its right edge stays at 310. A second call finds it at 48
    // already and changes nothing.
    float limit = icon.origin.x + icon.size.width + kIconGap;
    CGRect header = mHeaderContainerView->frame();
    if (header.origin.x < limit) {
        float shift = limit - header.origin.x;
        header.origin.x = limit;
        header.size.width -= shift;
        mHeaderContainerView->setFrame(header);
    }
}

void OFDefaultLeadingCell::enableLeftIconViewWithImageUrl(const std::string& url, const std::string& defaultImage) {
    enableLeftIconView();
    _setImageViewImage(mLeftIconView, url, defaultImage);
}

void OFDefaultLeadingCell::_setImageViewImage(OFImageView* view, const std::string& url,
                                              const std::string& defaultImageName) {
    if (!view) return;
    view->setDefaultImage(OFImageLoader::loadImage(defaultImageName));
    view->setImageUrl(url);
}

void OFDefaultLeadingCell::_enableRightAlignedView(UIView* icon) {
    if (!icon || !mHeaderContainerView) return;
    icon->setHidden(false);
    // For the right icon the limit is 280 - 10 = 270, so a header at 10 shrinks from 300 to 260;
    // for the second one it is 228 and the width becomes 218. The header only ever shrinks here,
    // so the order in which icons are enabled does not matter.
    float limit = icon->frame().origin.x - kIconGap;
    CGRect header = mHeaderContainerView->frame();
    if (header.origin.x + header.size.width > limit) {
        header.size.width = limit - header.origin.x;
        mHeaderContainerView->setFrame(header);
    }
}

void OFDefaultLeadingCell::_disableRightAlignedView(UIView* icon) {
    if (!icon || !mHeaderContainerView) return;
    icon->setHidden(true);
    // If the second icon is hidden while the right one still shows, the header may grow to the
    // second's right edge, 238 + 32 = 270, which stays 10 short of the right icon. With both
    // hidden, the right icon's own edge at 312 is the limit.
    UIView* reference = mSecondFromRightIconView;
    if (mSecondFromRightIconView && mRightIconView && mSecondFromRightIconView->isHidden() && mRightIconView->isHidden())
        reference = mRightIconView;
    if (!reference) return;
    float edge = reference->frame().origin.x + reference->frame().size.width;
    CGRect header = mHeaderContainerView->frame();
    if (header.origin.x + header.size.width < edge) {
        header.size.width = edge - header.origin.x;
        mHeaderContainerView->setFrame(header);
    }
}

void OFDefaultLeadingCell::enableRightIconView() { _enableRightAlignedView(mRightIconView); }
void OFDefaultLeadingCell::enableSecondFromRightIconView() { _enableRightAlignedView(mSecondFromRightIconView); }
void OFDefaultLeadingCell::disableRightIconView() { _disableRightAlignedView(mRightIconView); }
void OFDefaultLeadingCell::disableSecondFromRightIconView() { _disableRightAlignedView(mSecondFromRightIconView); }

void OFDefaultLeadingCell::enableBothRightIconViews() {
    enableSecondFromRightIconView();
    enableRightIconView();
}

void OFDefaultLeadingCell::disableBothRightIconViews() {
    if (mRightIconView) mRightIconView->setHidden(true);
    if (mSecondFromRightIconView) mSecondFromRightIconView->setHidden(true);
    if (!mHeaderContainerView) return;
    CGRect header = mHeaderContainerView->frame();
    // Mirrors the left margin on the right instead of measuring the icons: a header at 10 in a 320
    // point cell gets 300, and one pushed to 48 by the left icon gets 320 - 96 = 224.
    header.size.width = frame().size.width - 2 * header.origin.x;
    mHeaderContainerView->setFrame(header);
}

void OFDefaultLeadingCell::populateRightIconsAsComparison(OFUser* user) {
    enableRightIconView();
    OFUser* local = VuzoVedev::localUser();
    // A null user counts as the local player, and so does a separate object with the same resource
    // id; in both cases one picture is shown instead of a comparison.
    bool other = user && user != local && !(local && user->resourceId() == local->resourceId());
    if (other) {
        enableSecondFromRightIconView();
        if (mSecondFromRightIconView) mSecondFromRightIconView->useProfilePictureFromUser(local);
        if (mRightIconView) mRightIconView->useProfilePictureFromUser(user);
    } else {
        if (mRightIconView) mRightIconView->useProfilePictureFromUser(local);
        // The right icon is already visible at this point, so a header narrowed by an earlier
        // comparison grows back to 270 and no further.
        disableSecondFromRightIconView();
    }
}

// Shows both icons without checking whose picture the URL points to, since there is no user to
// compare with the local one.
void OFDefaultLeadingCell::populateRightIconsAsComparisonWithImageUrl(const std::string& url) {
    enableRightIconView();
    enableSecondFromRightIconView();
    if (mSecondFromRightIconView) mSecondFromRightIconView->useProfilePictureFromUser(VuzoVedev::localUser());
    if (mRightIconView) mRightIconView->setImageUrl(url);
}
