#pragma once
// A product as the store describes it: identifier, localized title and
// description, price and the locale the price is in.
#include <string>

#include "Foundation/NSLocale.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class SKProduct : public NSObject {
    NS_CLASS(SKProduct, NSObject)

    // Autoreleased.
    static SKProduct* productWithIdentifier(const std::string& identifier, const std::string& title,
                                            const std::string& description, NSNumber* price, NSLocale* priceLocale);

    const std::string& productIdentifier() const { return productIdentifier_; }
    const std::string& localizedTitle() const { return localizedTitle_; }
    const std::string& localizedDescription() const { return localizedDescription_; }
    NSNumber* price() const { return price_.get(); }
    NSLocale* priceLocale() const { return priceLocale_.get(); }

    std::string description() const override;

private:
    std::string productIdentifier_, localizedTitle_, localizedDescription_;
    Ref<NSNumber> price_;
    Ref<NSLocale> priceLocale_;
};
