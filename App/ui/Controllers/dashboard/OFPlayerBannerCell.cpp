/*
 * Draws the banner strip for one player: picture, name, score and a line about the game, or an
 * offline picture when there is no player. onResourceChanged drops the old views, builds new ones
 * from the user and runs layoutSubviews, which places them from the cell's bounds and the measured
 * texts. The picture's frame stands apart: layoutSubviews hangs it in a view two levels above the
 * cell, so the cell has to take it down itself when it moves or dies. Touches on the picture go to
 * the banner's provider first.
 */
#include "OFPlayerBannerCell.h"

#include <cmath>
#include <string>

#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFUser.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIStringDrawing.h"
#include "VuzoVedev.h"

// The string must match the selector given to addTarget in onResourceChanged, since the touch
// finds the method by that name.
NS_IMPLEMENT_CLASS(OFPlayerBannerCell, OFBannerCell,
    cls.method("profilePictureTouched", &OFPlayerBannerCell::profilePictureTouched);
)

namespace {
struct Metrics {
    // nameRise lifts the name's bottom edge above the middle of the strip, and playingLineDrop
    // moves the game line's top below it. Negative values go the other way: on the small screen
    // the name's box ends 4 points below the middle.
    float pictureSize, pictureY, pictureX, statusBandTop, nameRise, playingLineDrop, separatorMargin;
};
constexpr Metrics kLarge{50, 6, 6, 20, 3, -2, 38};
constexpr Metrics kSmall{36, 3, 3, 18, -4, 2, 28};

UIImageView* imageViewOf(UIImage* image) {
    return NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(image); });
}

// The offline strip is drawn whole, so each dashboard width has its own
// drawing; the phone's upright one is the fallback.
UIImage* offlineBannerImage(bool large) {
    const char* variant = large ? "OFNowPlayingBannerOfflineIPad.png"
                          : VuzoVedev::isInLandscapeMode() ? "OFNowPlayingBannerOfflineLandscape.png"
                                                           : nullptr;
    UIImage* image = variant ? OFImageLoader::loadImage(variant) : nullptr;
    // Reached with no picture both when no variant applies and when the variant fails to load.
    return image ? image : OFImageLoader::loadImage("OFNowPlayingBannerOffline.png");
}

// Reads the label's present text and font, so both must be set before the layout measures it.
CGSize textSize(UILabel* label) { return sizeWithFont(label->text(), label->font()); }
}  // namespace

// The frame's parent is not this cell, so it would stay on screen after the cell is gone.
OFPlayerBannerCell::~OFPlayerBannerCell() { removeFrameView(); }

bool OFPlayerBannerCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    if (!OFBannerCell::initOFTableCellHelper(reuseIdentifier)) return false;
    setFrame(CGRectMake(0, 0, 320, kHeight));
    // The strip's pictures are the cell's only paint.
    setBackgroundColor(UIColor::clearColor());
    // A view with a clear background must not claim to be opaque, or what lies behind it may not
    // be drawn.
    setOpaque(false);
    return true;
}

// Clearing the members matters as much as detaching the views: layoutSubviews takes a non-null
// member as a sign that the part exists. A leftover online label would push the next player's game
// line to the right.
void OFPlayerBannerCell::removeBuiltViews() {
    for (UIView* v : std::initializer_list<UIView*>{mBgView.get(), mRivorPtsView.get(), mSeparatorView.get(),
                                                    mProfileView.get(), mRivorPtsLabel.get(), mPlayerNameLabel.get(),
                                                    mNowPlayingLabel.get(), mOnlineStatusLabel.get()})
        if (v) v->removeFromSuperview();
    mBgView = nullptr;
    mRivorPtsView = nullptr;
    mSeparatorView = nullptr;
    mProfileView = nullptr;
    mRivorPtsLabel = nullptr;
    mPlayerNameLabel = nullptr;
    mNowPlayingLabel = nullptr;
    mOnlineStatusLabel = nullptr;
}

void OFPlayerBannerCell::removeFrameView() {
    if (mFrameView) mFrameView->removeFromSuperview();
    mFrameView = nullptr;
}

UILabel* OFPlayerBannerCell::makeLabel(UIFont* font, UIColor* textColor, bool shadow) {
    auto* label = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectZero); });
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(textColor);
    label->setFont(font);
    if (shadow) {
        label->setShadowColor(UIColor::blackColor());
        label->setShadowOffset(CGSizeMake(0, -1));
    }
    return label;
}

void OFPlayerBannerCell::onResourceChanged(NSObject* resource) {
    const bool large = VuzoVedev::isLargeScreen();
    removeBuiltViews();
    mUser = NSCast<OFUser>(resource);

    if (!mUser) {
        // No player (offline, or not signed in): the offline strip alone.
        mBgView = imageViewOf(offlineBannerImage(large));
        addSubview(mBgView);
        layoutSubviews();
        return;
    }

    const float smallFontSize = large ? 14.0f : 12.0f;
    UIImage* banner = OFImageLoader::loadImage("OFPlayerBanner.png");
    // The left 10 columns and top 21 rows keep their size while the strip is stretched, so the
    // edges are not distorted. A picture that failed to load gives an image view without one.
    mBgView = imageViewOf(banner ? banner->stretchableImageWithLeftCapWidth(10, 21) : nullptr);
    mRivorPtsView = imageViewOf(OFImageLoader::loadImage("OFRivorPointsWhite.png"));
    UIImage* separator = OFImageLoader::loadImage("OFPlayerRivorPts.png");
    mSeparatorView = imageViewOf(separator ? separator->stretchableImageWithLeftCapWidth(0, 1) : nullptr);

    mProfileView = NSMakeAutoreleased<OFImageView>([](OFImageView* v) { return v->initWithFrame(CGRectZero); });
    mProfileView->useProfilePictureFromUser(mUser);
    mProfileView->addTarget(this, sel("profilePictureTouched"), UIControlEventTouchUpInside);

    mRivorPtsLabel = makeLabel(UIFont::boldSystemFontOfSize(large ? 12.0f : 10.0f), UIColor::whiteColor(), false);
    // A score below zero is a server fault; it must not read as four billion.
    const int score = mUser->gamerScore();
    mRivorPtsLabel->setText(std::to_string(static_cast<unsigned>(score < 0 ? 0 : score)));

    mPlayerNameLabel = makeLabel(UIFont::boldSystemFontOfSize(large ? 17.0f : 15.0f), UIColor::whiteColor(), true);
    mPlayerNameLabel->setText(mUser->name());

    mNowPlayingLabel = makeLabel(UIFont::fontWithName("Helvetica-BoldOblique", smallFontSize),
                                 UIColor::colorWithWhite(0.8f, 1.0f), true);
    const std::string& game = mUser->lastPlayedGameName();
    // Without a game's name the line stays empty: "Last played" alone says nothing.
    const auto line = [&game](const char* prefix) { return game.empty() ? std::string() : prefix + game; };
    // The local user is tested first and so gets no ONLINE label, whatever online() says. For a
    // game named Chess the three cases read "Playing Chess", "playing Chess" after ONLINE, and
    // "Last played Chess".
    if (mUser->isLocalUser()) {
        mNowPlayingLabel->setText(line("Playing "));
    } else if (mUser->online()) {
        mNowPlayingLabel->setText(line("playing "));
        mOnlineStatusLabel = makeLabel(UIFont::boldSystemFontOfSize(smallFontSize),
                                       UIColor::colorWithRed(kOnlineRed, kOnlineGreen, kOnlineBlue, 1.0f), true);
        mOnlineStatusLabel->setText("ONLINE");
    } else {
        mNowPlayingLabel->setText(line("Last played "));
    }

    // Added from back to front, so the background must stay first. The online label is null unless
    // another player is online.
    for (UIView* v : std::initializer_list<UIView*>{mBgView.get(), mRivorPtsView.get(), mSeparatorView.get(),
                                                    mProfileView.get(), mRivorPtsLabel.get(), mPlayerNameLabel.get(),
                                                    mNowPlayingLabel.get(), mOnlineStatusLabel.get()})
        if (v) addSubview(v);
    layoutSubviews();
}

void OFPlayerBannerCell::layoutSubviews() {
    OFBannerCell::layoutSubviews();
    const Metrics& m = VuzoVedev::isLargeScreen() ? kLarge : kSmall;
    const float W = bounds().size.width, H = bounds().size.height;

    if (mBgView) {
        mBgView->setContentMode(UIViewContentModeScaleToFill);
        mBgView->setFrame(CGRectMake(0, 0, W, H));
    }
    // The score label exists only once a player has been built; the offline strip needs nothing
    // but its background.
    if (!mRivorPtsLabel) return;

    mRivorPtsLabel->setContentMode(UIViewContentModeLeft);
    // The right-hand group is placed from P, the score's width plus 15. With a score 30 wide and W
    // = 320, P is 45: the label starts at 275, the points picture at 256, and the separator at 247
    // on the small screen or 237 on the large one.
    const float P = textSize(mRivorPtsLabel).width + 15.0f;
    mRivorPtsLabel->setFrame(CGRectMake(W - P, 0, P, H));

    if (mProfileView) {
        mProfileView->setContentMode(UIViewContentModeCenter);
        mProfileView->setShouldScaleImageToFillRect(true);
        mProfileView->setFrame(CGRectMake(m.pictureX, m.pictureY, m.pictureSize, m.pictureSize));
        mProfileView->setUnframed(true);
    }

    // The frame may overhang the strip, so it is drawn by the view that holds
    // the banner's holder; a banner not yet that deep goes without.
    removeFrameView();
    UIView* grand = superview() ? superview()->superview() : nullptr;
    if (grand && mProfileView) {
        mFrameView = imageViewOf(
            OFImageLoader::loadImage(VuzoVedev::isLargeScreen() ? "OFPlayerFrameIPad.png" : "OFPlayerFrame.png"));
        mFrameView->setContentMode(UIViewContentModeScaleToFill);
        grand->addSubview(mFrameView);
        // The picture's centre is in the cell's coordinates and the frame's in grand's, hence the
        // conversion; rounding puts the centre on whole points.
        const CGPoint c = convertPointToView(mProfileView->center(), grand);
        mFrameView->setCenter(CGPointMake(std::round(c.x), std::round(c.y)));
    }
    // The frame's right edge, measured in grand but used as an x within the cell, which relies on
    // both sharing a left edge. Without a frame the texts start from 0.
    const float x0 = mFrameView ? CGRectGetMaxX(mFrameView->frame()) : 0.0f;

    // Centred in the band between statusBandTop and the bottom. At H = 58 on the small screen, (58
    // - 18 - 14) / 2 + 18 gives y = 31.
    if (mOnlineStatusLabel)
        mOnlineStatusLabel->setFrame(
            CGRectMake(x0 + 8.0f, ((H - m.statusBandTop) - 14.0f) / 2 + m.statusBandTop, 55.0f, 14.0f));

    if (mPlayerNameLabel) {
        mPlayerNameLabel->setContentMode(UIViewContentModeCenter);
        const CGSize s = textSize(mPlayerNameLabel);
        mPlayerNameLabel->setFrame(CGRectMake(x0 + 9.0f, H / 2 - s.height - m.nameRise, s.width, s.height));
    }

    if (mNowPlayingLabel) {
        mNowPlayingLabel->setContentMode(UIViewContentModeCenter);
        const CGSize s = textSize(mNowPlayingLabel);
        float x = 9.0f;
        // After the online label the gap is 4 points, so the line starts at x0 + 67; otherwise it
        // lines up with the name at x0 + 9.
        if (mOnlineStatusLabel) x = CGRectGetMaxX(mOnlineStatusLabel->frame()) + 9.0f - 5.0f;
        else if (mFrameView) x = x0 + 9.0f;
        mNowPlayingLabel->setFrame(CGRectMake(x, H / 2 + m.playingLineDrop, s.width, s.height));
    }

    if (mSeparatorView) {
        mSeparatorView->setContentMode(UIViewContentModeScaleToFill);
        // The separator keeps its picture's own width and is stretched in height only.
        const float w = mSeparatorView->image() ? mSeparatorView->image()->size().width : 0.0f;
        mSeparatorView->setFrame(CGRectMake(W - (P + m.separatorMargin), 0, w, H));
    }
    if (mRivorPtsView) {
        mRivorPtsView->setContentMode(UIViewContentModeLeft);
        mRivorPtsView->setFrame(CGRectMake(W - (P + 19.0f), 0, P + 19.0f, H));
    }
    // Names and game lines are not cut to the free width, so a long one can reach the score, which
    // must stay readable on top.
    bringSubviewToFront(mRivorPtsLabel);
}

void OFPlayerBannerCell::profilePictureTouched() {
    // The general banner click is the fallback, sent only when sendToProvider answers false.
    if (!sendToProvider("bannerProfilePictureTouched")) sendBannerClicked();
}

void OFPlayerBannerCell::willMoveToSuperview(UIView* newSuperview) {
    // Leaving, or moving elsewhere: the frame belongs to the old holder.
    removeFrameView();
    OFBannerCell::willMoveToSuperview(newSuperview);
}
