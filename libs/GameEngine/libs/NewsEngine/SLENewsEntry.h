#pragma once
// One news entry as the news engine hands it out: title, text, link and an
// optional decoded picture.
#include <string>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class SLENewsEntry : public NSObject {
    NS_CLASS(SLENewsEntry, NSObject)

    bool initWithTitle(const std::string& title, const std::string& text);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& v) { title_ = v; }
    const std::string& text() const { return text_; }
    void setText(const std::string& v) { text_ = v; }
    // The entry keeps its own reference to the picture.
    CGImageRef image() const { return image_; }
    void setImage(CGImageRef image) { image_ = image; }
    // An absolute URL, or "".
    const std::string& link() const { return link_; }
    void setLink(const std::string& v) { link_ = v; }

    // The picture fitted within max × max pixels, keeping its proportions:
    // an owned reference (CGImageRelease), the picture itself when it already
    // fits; nullptr without a picture.
    CGImageRef copyImageWithMaxDimension(float max) const;

private:
    std::string title_, text_;
    Ref<CGImage> image_;
    std::string link_;
};
