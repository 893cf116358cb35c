#pragma once
// One cell of the feed strip: where it stands in the feed, whether it was
// wholly on the screen at the last check, its analytics fields, its fade-in
// on a schedule (optionally taking the place of another item once faded in),
// and taps: a tap less than 2 s after the last accepted one is ignored, an
// accepted one logs "click" and dispatches the item's action.
//
// Items are made from the server's data: a variant of the item's type names
// a layout file and says how the data fills its tagged subviews, and may
// describe further labels and images (the dynamic layout), built the first
// time the item shows. Every text, colour, image and address is a template
// over that data (OFGameFeedTemplate); values from the data are plain text
// in markup, and file names from it stay inside their folder.
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class NSMutableDictionary;
class OFImageView;
class UIColor;
class UIImage;
class UIImageView;
#include "Foundation/NSTimer.h"
#include "OFInvocation.h"

class OFGameFeedItem : public UIView {
    NS_CLASS(OFGameFeedItem, UIView)

    static constexpr double kTapInterval = 2.0;
    static constexpr double kFadeSeconds = 0.5;
    static constexpr double kHitStateDelay = 0.14;

    // Layouts nest at most this deep; deeper ones are not built.
    static constexpr int kMaxLayoutDepth = 10;

    ~OFGameFeedItem() override;

    // The item for one entry of the feed (autoreleased): its type's variant
    // in `configuration` (the one the A/B ratios pick, else one of those
    // without ratios at random), that variant's layout file from the client's
    // resource bundle, filled from the entry plus "custom" (the strip's
    // customization). nullptr without a variant or a layout of a feed item class.
    // `bundle` is the folder relative image names are read from.
    static OFGameFeedItem* gameFeedItemWithCustom(NSDictionary* custom, NSDictionary* itemData,
                                                  NSDictionary* configuration, const std::string& bundle,
                                                  NSDictionary* layouts);
    // Fills the layout's tagged subviews as the variant's "mappings" say.
    void fillFieldsUsingData(NSDictionary* data, NSDictionary* variant, const std::string& bundle);

    // The image tinted: the colour where the image is, multiplied by the
    // image. The image itself when either is nullptr. Autoreleased.
    static UIImage* colorizeImage(UIImage* image, UIColor* color);

    // --- dynamic layout ---
    // Labels and images from view descriptions; a string names an entry of
    // `layouts`, laid out in turn (to kMaxLayoutDepth levels).
    void layoutDynamicView(NSArray* views, NSDictionary* data, NSDictionary* layouts);
    void createLabel(NSDictionary* description, NSDictionary* data);
    void createImage(NSDictionary* description, NSDictionary* data);
    void configureImageView(OFImageView* view, NSDictionary* data, NSDictionary* description);
    bool dynamicLayoutLoaded() const { return dynamicLayoutLoaded_; }
    // Image downloads' answers.
    void loadedImage(NSObject* image, NSObject* view);
    void failedToLoadImageForView(NSObject* unused, NSObject* view);

    int feedPosition() const { return feedPosition_; }
    void setFeedPosition(int position) { feedPosition_ = position; }
    bool isVisible() const { return isVisible_; }
    void setIsVisible(bool visible) { isVisible_ = visible; }
    const std::string& action() const { return action_; }
    void setAction(const std::string& action) { action_ = action; }
    const std::string& itemType() const { return itemType_; }
    void setItemType(const std::string& type) { itemType_ = type; }
    const std::string& analyticsName() const { return analyticsName_; }
    void setAnalyticsName(const std::string& name) { analyticsName_ = name; }
    const std::string& instanceKey() const { return instanceKey_; }
    void setInstanceKey(const std::string& key) { instanceKey_ = key; }
    const std::string& impressionPath() const { return impressionPath_; }
    void setImpressionPath(const std::string& path) { impressionPath_ = path; }
    UIView* hitStateView() const { return hitStateView_; }
    void setHitStateView(UIView* view) { hitStateView_ = view; }
    unsigned controlState() const { return controlState_; }

    // nullptr without an item type; else "item_type", "feed_position" and
    // the analytics name and instance key when set. Autoreleased.
    NSDictionary* analyticsParams() const;

    // Wholly shown: an impression request to the ad server when the item has
    // an impression path.
    virtual void wasShown();
    // Partly shown (the dynamic layout is built the first time).
    virtual void wasPartlyShown();
    int impressionsSent() const { return impressionsSent_; }

    // Alpha 0 now, then a 0.5 s fade to 1 after the delay (at once when not
    // positive); `done` is invoked when the fade ends.
    void fadeInAfterSeconds(double seconds, OFInvocation* done);
    // The same; `replacing` leaves its superview when this one has faded in.
    void fadeInAfterSeconds(double seconds, OFInvocation* done, OFGameFeedItem* replacing);
    // At a date of the run loop's clock.
    void fadeInAtDate(double monotonicDate, OFInvocation* done);
    void fadeIn();
    void doneFadingIn();
    NSTimer* fadeInTimer() const { return fadeInTimer_; }

    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;
    void showHitStateDelay();
    virtual void onClicked();

private:
    void resetHitState();

    Ref<UIView> hitStateView_;
    Ref<NSTimer> fadeInTimer_;
    Ref<OFInvocation> doneFadingInInvocation_;
    Ref<OFGameFeedItem> itemToReplace_;
    Ref<NSArray> layoutInfoViews_;
    Ref<NSDictionary> layoutInfoConfig_;
    Ref<NSDictionary> layoutInfoLayouts_;
    bool dynamicLayoutLoaded_ = false;
    bool isVisible_ = false;
    bool hasClicked_ = false;
    double clickTimestamp_ = 0;
    int feedPosition_ = 0;
    int impressionsSent_ = 0;
    unsigned controlState_ = 0;
    std::string action_, itemType_, analyticsName_, instanceKey_, impressionPath_;
};
