/*
 * Draws one achievement in two stages. onResourceChanged fills the texts and pictures and decides
 * whether a progress bar is shown, then asks for a layout; layoutSubviews does the measuring and
 * placing from what was left in the labels, mPercentComplete and mTextNeedsRearrangement. Sizes
 * therefore depend on the resource having been set first, while a layout can run again at any time
 * with the same result. Each view is tested for null before use, so a cell lacking some of them
 * still works.
 */
#include "OFAchievementProgressionList.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "OFAchievement.h"
#include "OFImageLoader.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(OFAchievementProgressionList, OFTableCellHelper,
    cls.field("titleLabel", &OFAchievementProgressionList::mTitleLabel);
    cls.field("descriptionLabel", &OFAchievementProgressionList::mDescriptionLabel);
    cls.field("unlockedIcon", &OFAchievementProgressionList::mUnlockedIcon);
    cls.field("gamerScoreLabel", &OFAchievementProgressionList::mGamerScoreLabel);
    cls.field("progressBackground", &OFAchievementProgressionList::mProgressBackground);
    cls.field("progressBar", &OFAchievementProgressionList::mProgressBar);
    cls.field("progressionBubbleContainer", &OFAchievementProgressionList::mProgressionBubbleContainer);
    cls.field("progressAmountBubbleLabel", &OFAchievementProgressionList::mProgressAmountBubbleLabel);
    cls.field("gamerScoreContainer", &OFAchievementProgressionList::mGamerScoreContainer);
    cls.field("disclosureIcon", &OFAchievementProgressionList::mDisclosureIcon);
)

namespace {
// Unhides the view first, because an achievement shown earlier in this row may have hidden it. The
// left cap of 10 keeps the rounded end in shape while the picture is stretched sideways; a picture
// that fails to load leaves no default image.
void styleBar(OFImageView* view, const char* imageName) {
    if (!view) return;
    view->setHidden(false);
    UIImage* image = OFImageLoader::loadImage(imageName);
    view->setDefaultImage(image ? image->stretchableImageWithLeftCapWidth(10, 0) : nullptr);
    view->setContentMode(UIViewContentModeScaleToFill);
    view->setUnframed(true);
    view->setUseSharpCorners(true);
}
}  // namespace

OFAchievementProgressionList::~OFAchievementProgressionList() = default;

void OFAchievementProgressionList::onResourceChanged(NSObject* resource) {
    auto* achievement = dynamic_cast<OFAchievement*>(resource);
    if (!achievement) return;
    // NaN and numbers outside 0..100 from a server are drawn as the nearest end.
    const double percent =
        std::isnan(achievement->percentComplete) ? 0.0 : std::clamp(achievement->percentComplete, 0.0, 100.0);
    const bool unlocked = percent >= 100.0;
    if (mUnlockedIcon) {
        if (unlocked) {
            mUnlockedIcon->setDefaultImage(OFImageLoader::loadImage("OFUnlockedAchievementIcon.png"));
            mUnlockedIcon->setImageUrl(achievement->iconUrl);
        } else {
            // The address is emptied before the lock is set, so that one left from an unlocked
            // achievement does not stay with the row.
            mUnlockedIcon->setImageUrl("");
            mUnlockedIcon->setImage(OFImageLoader::loadImage("OFLockedAchievementIcon.png"));
        }
    }
    // A secret achievement gives its title and description away as soon as there is any progress,
    // even 0.5 percent.
    const bool hidden = achievement->isSecret && percent == 0.0;
    if (mTitleLabel) {
        mTitleLabel->setText(hidden ? std::string("Secret") : achievement->title);
        // Only the origin matters for long, since layoutSubviews measures the size anew. Setting
        // it here also undoes the upward move made for an earlier achievement without a bar.
        mTitleLabel->setFrame(CGRectMake(65, 5, 200, 19));
    }
    if (mDescriptionLabel) {
        mDescriptionLabel->setText(hidden ? std::string("You must unlock this achievement to view its description.")
                                          : achievement->description);
        mDescriptionLabel->setFrame(CGRectMake(65, 50, 200, 27));
    }
    if (mGamerScoreLabel) mGamerScoreLabel->setText(std::to_string(achievement->gamerscore));

    // Below 1 percent there is no bar, so the bubble never reads "0%". The cast drops the
    // fraction: 45.7 gives "45%" and 99.9 gives "99%", so "100%" is never shown either.
    if (percent >= 1.0 && percent != 100.0) {
        mTextNeedsRearrangement = false;
        styleBar(mProgressBackground, "OFAchievementProgressBackground.png");
        styleBar(mProgressBar, "OFAchievementProgressBar.png");
        if (mProgressionBubbleContainer) mProgressionBubbleContainer->setHidden(false);
        if (mProgressAmountBubbleLabel)
            mProgressAmountBubbleLabel->setText(std::to_string(static_cast<int>(percent)) + "%");
        mPercentComplete = percent;
    } else {
        for (UIView* v : {static_cast<UIView*>(mProgressBackground.get()), static_cast<UIView*>(mProgressBar.get()),
                          mProgressionBubbleContainer.get()})
            if (v) v->setHidden(true);
        mTextNeedsRearrangement = true;
    }
    setNeedsLayout();
}

void OFAchievementProgressionList::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    if (mUnlockedIcon && mGamerScoreContainer) {
        const CGRect icon = mUnlockedIcon->frame();
        // The room between icon and score, less a margin of 15 on both sides. With the icon at x
        // 10 and 40 wide and the score at x 260, it is 245 - 65 = 180.
        const float textWidth =
            (mGamerScoreContainer->frame().origin.x - 15) - (icon.origin.x + icon.size.width + 15);
        if (mDescriptionLabel) {
            CGRect f = mDescriptionLabel->frame();
            f.size = sizeWithFont(mDescriptionLabel->text(), mDescriptionLabel->font(), CGSizeMake(textWidth, 27));
            mDescriptionLabel->setFrame(f);
        }
        if (mTitleLabel) {
            CGRect f = mTitleLabel->frame();
            f.size = sizeWithFont(mTitleLabel->text(), mTitleLabel->font(), CGSizeMake(textWidth, 19));
            mTitleLabel->setFrame(f);
        }
        // Must follow the measuring above, as the description is placed directly under the title's
        // measured height.
        if (mTextNeedsRearrangement && mTitleLabel) {
            CGRect t = mTitleLabel->frame();
            t.origin.y = icon.origin.y;
            mTitleLabel->setFrame(t);
            if (mDescriptionLabel) {
                CGRect d = mDescriptionLabel->frame();
                d.origin.y = t.origin.y + t.size.height;
                mDescriptionLabel->setFrame(d);
            }
        }
    }
    if (mProgressBar && mProgressBackground && !mProgressBar->isHidden()) {
        // Starts from the background's full frame on each pass, so repeated layouts don't shrink
        // the bar. A background 200 wide at 45 percent gives a bar of 90.
        CGRect bar = mProgressBackground->frame();
        bar.size.width = static_cast<float>(bar.size.width * mPercentComplete / 100.0);
        mProgressBar->setFrame(bar);
    }
    if (mProgressionBubbleContainer && mProgressBar && !mProgressionBubbleContainer->isHidden()) {
        CGRect bubble = mProgressionBubbleContainer->frame();
        const CGRect bar = mProgressBar->frame();
        // Reads the bar's frame, so it has to come after the bar is sized. The bubble is centred
        // on the bar's right end with its bottom at the bar's mid-height: a bar at x 65 and 90
        // wide puts a bubble 30 wide at x 140.
        bubble.origin.x = bar.origin.x + bar.size.width - bubble.size.width / 2;
        bubble.origin.y = bar.origin.y + bar.size.height / 2 - bubble.size.height;
        mProgressionBubbleContainer->setFrame(bubble);
    }
    if (mGamerScoreContainer) mGamerScoreContainer->setHidden(isUserInteractionEnabled());
    if (mDisclosureIcon) mDisclosureIcon->setHidden(!isUserInteractionEnabled());
}
