#pragma once
// A row of segments, each a title or an image, one of them selected. A touch
// down on an enabled segment selects it and sends value changed (once, and
// only when the selection changes); a momentary control shows the segment
// pressed until the finger lifts, then keeps nothing selected. Styles: plain,
// bordered, bar (tinted, 30 points high) and bezeled; drawn with the
// bundle's art when it has it.
#include <string>
#include <vector>

#include "Foundation/Ref.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"

enum UISegmentedControlStyle {
    UISegmentedControlStylePlain = 0,
    UISegmentedControlStyleBordered = 1,
    UISegmentedControlStyleBar = 2,
    UISegmentedControlStyleBezeled = 3,
};

inline constexpr long UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
    NS_CLASS(UISegmentedControl, UIControl)

    // One segment per title; sized to fit them.
    bool initWithItems(const std::vector<std::string>& titles);
    bool initWithFrame(CGRect frame) override;

    UISegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(UISegmentedControlStyle style);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }
    UIColor* tintColor() const { return tint_.get(); }
    void setTintColor(UIColor* color);

    long numberOfSegments() const { return static_cast<long>(segments_.size()); }
    long selectedSegmentIndex() const { return selected_; }
    // Out of range: no segment. Sends no action (as when set from code).
    void setSelectedSegmentIndex(long index);
    void insertSegmentWithTitle(const std::string& title, long index, bool animated);
    void insertSegmentWithImage(UIImage* image, long index, bool animated);
    void removeSegmentAtIndex(long index, bool animated);
    void removeAllSegments();
    std::string titleForSegmentAtIndex(long index) const;
    void setTitle(const std::string& title, long index);
    UIImage* imageForSegmentAtIndex(long index) const;
    void setImage(UIImage* image, long index);
    bool isEnabledForSegmentAtIndex(long index) const;
    using UIControl::setEnabled;
    void setEnabled(bool enabled, long index);
    // 0: shares the width left equally.
    float widthForSegmentAtIndex(long index) const;
    void setWidth(float width, long index);

    // Where each segment is, and which one a point is in (-1: none).
    CGRect rectForSegmentAtIndex(long index) const;
    long segmentIndexAtPoint(CGPoint p) const;
    // The segment held down now (momentary or while pressing), -1 when none.
    long highlightedSegmentIndex() const { return pressed_; }

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    bool beginTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

private:
    struct Segment {
        std::string title;
        Ref<UIImage> image;
        bool enabled = true;
        float width = 0;
    };
    float height() const;
    // The segments from "UISegment.png" and "UISegmentSelected.png" (the bar style's
    // "UISegmentBar.png", "UISegmentBarSelected.png"); false when the art is missing.
    bool drawSegmentsFromArt(bool bar);
    void drawSegmentContent(const Segment& s, CGRect r, bool on, bool bar);

    std::vector<Segment> segments_;
    UISegmentedControlStyle style_ = UISegmentedControlStylePlain;
    Ref<UIColor> tint_;
    bool momentary_ = false;
    long selected_ = UISegmentedControlNoSegment;
    long pressed_ = -1;
};
