#pragma once
// A cell's background: an image stretched (or tiled) over the cell, clipped
// to rounded top, bottom or all corners so that a group of rows reads as one
// panel. Edge styles: 0 round top, 1 round bottom, 2 all round, anything
// else square.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

class OFTableCellBackgroundView : public UIView {
    NS_CLASS(OFTableCellBackgroundView, UIView)

    static constexpr float kCornerRadius = 10;
    enum { kEdgeRoundTop = 0, kEdgeRoundBottom = 1, kEdgeRoundAll = 2, kEdgeSquare = 3 };

    // Autoreleased: zero frame, no image, square edges.
    static OFTableCellBackgroundView* defaultBackgroundView();
    bool initWithFrame(CGRect frame) override { return initWithFrame(frame, "", kEdgeSquare); }
    bool initWithFrame(CGRect frame, const std::string& imageName, int edgeStyle);
    ~OFTableCellBackgroundView() override;

    UIImage* image() const { return mImage; }
    void setImage(UIImage* image);
    int edgeStyle() const { return mEdgeStyle; }
    void setEdgeStyle(int style);
    bool tileImage() const { return mTileImage; }
    void setTileImage(bool tile);

    void drawRect(CGRect rect) override;

private:
    Ref<UIImage> mImage;
    int mEdgeStyle = kEdgeSquare;
    bool mTileImage = false;
};
