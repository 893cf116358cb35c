/*
 * Declares a small value object that is set up once by an initializer and then only read through
 * its getters, with equality by content and support for archiving.
 */
#pragma once
// A file attached to an item: address, length in bytes and media type.
#include <string>

#include "Foundation/NSCoder.h"
#include "Foundation/NSObject.h"

class FPEnclosure : public NSObject, public NSCoding {
    NS_CLASS(FPEnclosure, NSObject)

    // Autoreleased.
    static FPEnclosure* enclosureWithURL(const std::string& url, unsigned long length, const std::string& type);
    bool initWithURL(const std::string& url, unsigned long length, const std::string& type);

    // url() and type() answer references into this object, so they are valid only while it lives.
    const std::string& url() const { return url_; }
    unsigned long length() const { return length_; }
    const std::string& type() const { return type_; }

    bool isEqual(const NSObject* other) const override;
    std::string description() const override;
    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

private:
    std::string url_;
    // Starts at 0, so a plain init() leaves a defined length.
    unsigned long length_ = 0;
    std::string type_;
};
