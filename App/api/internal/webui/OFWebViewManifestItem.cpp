/*
 * Holds one manifest entry and prints it as path, hash and its dependencies in sorted order, for
 * example "a.html 12 (b.css, c.js)".
 */
#include "OFWebViewManifestItem.h"

NS_IMPLEMENT_CLASS(OFWebViewManifestItem, NSObject)

bool OFWebViewManifestItem::initWithPath(const std::string& path, const std::string& hash) {
    path_ = path;
    serverHash_ = hash;
    dependentObjects_.clear();
    return true;
}

std::string OFWebViewManifestItem::description() const {
    std::string text = path_ + " " + serverHash_ + " (";
    bool first = true;
    for (const auto& d : dependentObjects_) {
        if (!first) text += ", ";
        text += d;
        first = false;
    }
    return text + ")";
}
