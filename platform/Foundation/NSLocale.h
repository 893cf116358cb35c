#pragma once
// A locale named by its identifier ("en_US", "de_DE@currency=EUR"): the
// language, the country, and the currency with its symbol, which is all the
// price formatting of the store needs. The currency comes from the
// "@currency=" keyword, else from the country.
#include <string>

#include "Foundation/NSObject.h"

class NSLocale : public NSObject {
    NS_CLASS(NSLocale, NSObject)

    // Autoreleased.
    static NSLocale* localeWithLocaleIdentifier(const std::string& identifier);
    // "en_US".
    static NSLocale* currentLocale();
    bool initWithLocaleIdentifier(const std::string& identifier);

    const std::string& localeIdentifier() const { return identifier_; }
    const std::string& languageCode() const { return language_; }
    const std::string& countryCode() const { return country_; }
    // ISO 4217 code; "" when neither the keyword nor the country tells.
    const std::string& currencyCode() const { return currency_; }
    // "$", "€", ...; the code itself for currencies without a symbol of their own.
    std::string currencySymbol() const;
    // Digits after the decimal separator in amounts of the currency (0 for yen).
    int currencyFractionDigits() const;
    std::string decimalSeparator() const;
    std::string groupingSeparator() const;
    // Whether the currency symbol follows the amount ("2,99 €").
    bool currencySymbolAfterAmount() const;

    bool isEqual(const NSObject* other) const override;
    std::string description() const override { return identifier_; }

private:
    std::string identifier_, language_, country_, currency_;
};
