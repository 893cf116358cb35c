#pragma once
// A link of a feed or an item: address, relation ("alternate" unless given),
// media type and title. "" stands for an absent part.
#include <string>

#include "Foundation/NSCoder.h"
#include "Foundation/NSObject.h"

class FPLink : public NSObject, public NSCoding {
    NS_CLASS(FPLink, NSObject)

    // Autoreleased.
    static FPLink* linkWithHref(const std::string& href, const std::string& rel, const std::string& type,
                                const std::string& title);
    bool initWithHref(const std::string& href, const std::string& rel, const std::string& type,
                      const std::string& title);

    const std::string& href() const { return href_; }
    const std::string& rel() const { return rel_; }
    const std::string& type() const { return type_; }
    const std::string& title() const { return title_; }

    bool isEqual(const NSObject* other) const override;
    std::string description() const override;
    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

private:
    std::string href_, rel_, type_, title_;
};
