#pragma once
// Shared pieces of the widget tests: solid images made in memory, images put
// into the image cache under the names the widgets load, and an object that
// counts the calls of an owner's invocation.
#include <string>

#include "Foundation/NSObject.h"
#include "OFImageCache.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINib.h"
#include <utility>
#include <vector>

namespace widgets {

// A w x h image of one colour (autoreleased).
inline UIImage* solidImage(float w, float h, float r, float g, float b, float a = 1) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), false, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, r, g, b, a);
    CGContextFillRect(c, CGRectMake(0, 0, w, h));
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Holds the shared image cache for a test and stands art in for bundle names.
class CacheScope {
public:
    CacheScope() { OFImageCache::initializeCache(); }
    ~CacheScope() { OFImageCache::shutdownCache(); }
    CacheScope(const CacheScope&) = delete;
    CacheScope& operator=(const CacheScope&) = delete;
    void put(const std::string& name, UIImage* image) { OFImageCache::sharedInstance()->store(image, name); }
};

// One object of a layout file: class, id, frame "x,y,w,h" and string properties.
struct NibObject {
    std::string cls, id, frame;
    std::vector<std::pair<std::string, std::string>> properties;
};

inline std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// As the layout compiler writes values: booleans, whole and decimal numbers, else strings.
inline std::string plistValue(const std::string& v) {
    if (v == "true" || v == "false") return "<" + v + "/>";
    const bool number = !v.empty() && v.find_first_not_of("-0123456789.") == std::string::npos &&
                        v.find_first_of("0123456789") != std::string::npos;
    if (number) return v.find('.') == std::string::npos ? "<integer>" + v + "</integer>" : "<real>" + v + "</real>";
    return "<string>" + xmlEscape(v) + "</string>";
}

// The top-level objects of a layout file made of `objects`, with outlets
// {from, property, to}; nullptr when the loader refuses it.
inline NSArray* loadNib(const std::vector<NibObject>& objects,
                        const std::vector<std::vector<std::string>>& outlets = {}) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>objects</key><array>";
    for (const NibObject& o : objects) {
        std::string x, y, w, h;
        std::string f = o.frame;
        for (auto* part : {&x, &y, &w, &h}) {
            const size_t comma = f.find(',');
            *part = f.substr(0, comma);
            f = comma == std::string::npos ? "" : f.substr(comma + 1);
        }
        xml += "<dict><key>class</key><string>" + o.cls + "</string><key>id</key><string>" + o.id +
               "</string><key>frame</key><string>{{" + x + "," + y + "},{" + w + "," + h +
               "}}</string><key>properties</key><dict>";
        for (auto& [k, v] : o.properties) xml += "<key>" + k + "</key>" + plistValue(v);
        xml += "</dict></dict>";
    }
    xml += "</array><key>outlets</key><array>";
    for (auto& o : outlets)
        xml += "<dict><key>from</key><string>" + o[0] + "</string><key>property</key><string>" + o[1] +
               "</string><key>to</key><string>" + o[2] + "</string></dict>";
    xml += "</array></dict></plist>";
    UINib* nib = UINib::nibWithData(xml.data(), xml.size(), "WidgetTestOf", nullptr);
    return nib ? nib->instantiateWithOwner(nullptr, nullptr) : nullptr;
}

}  // namespace widgets

// Counts "fired" calls (an owner's invocation target).
class WidgetCallCounter : public NSObject {
    NS_CLASS(WidgetCallCounter, NSObject)
    void fired() { ++count; }
    int count = 0;
};
