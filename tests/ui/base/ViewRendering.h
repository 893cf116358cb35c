#pragma once
// Draws a view and its subviews into a bitmap the way their layers are
// rendered (background colour, then drawRect, y down, one pixel per point)
// and reads pixels back, for tests that probe what labels draw.
#include <cstdint>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIView.h"

struct RenderedPixel {
    int r, g, b, a;
};

class ViewRendering {
public:
    ViewRendering(int width, int height) : w_(width), h_(height), pixels_(static_cast<size_t>(width) * height * 4, 0) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        context_ = CGBitmapContextCreate(pixels_.data(), static_cast<size_t>(w_), static_cast<size_t>(h_), 8,
                                         static_cast<size_t>(w_) * 4, space, kCGImageAlphaPremultipliedLast);
        CGColorSpaceRelease(space);
        CGContextTranslateCTM(context_, 0, static_cast<float>(h_));
        CGContextScaleCTM(context_, 1, -1);
    }
    ~ViewRendering() { CGContextRelease(context_); }
    ViewRendering(const ViewRendering&) = delete;
    ViewRendering& operator=(const ViewRendering&) = delete;

    // The view at its frame's origin, its subviews over it.
    void draw(UIView* view) {
        CGContextSaveGState(context_);
        CGContextTranslateCTM(context_, view->frame().origin.x, view->frame().origin.y);
        if (UIColor* bg = view->backgroundColor(); bg && bg->alpha() > 0) {
            CGContextSetRGBFillColor(context_, bg->red(), bg->green(), bg->blue(), bg->alpha());
            CGContextFillRect(context_, CGRectMake(0, 0, view->bounds().size.width, view->bounds().size.height));
        }
        UIGraphicsPushContext(context_);
        view->drawRect(view->bounds());
        UIGraphicsPopContext();
        for (UIView* sub : view->subviews()) draw(sub);
        CGContextRestoreGState(context_);
    }

    RenderedPixel at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * w_ + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    std::vector<uint8_t> pixels_;
    CGContextRef context_ = nullptr;
};
