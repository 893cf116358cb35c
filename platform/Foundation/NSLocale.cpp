/*
 * Splits a locale identifier into language, country and currency, and answers formatting questions
 * from small fixed tables. initWithLocaleIdentifier fills the strings, and the other methods only
 * look them up. Currencies and languages outside the tables get defaults.
 */
#include "Foundation/NSLocale.h"

#include <cctype>
#include <string_view>

NS_IMPLEMENT_CLASS(NSLocale, NSObject)

namespace {
struct Currency {
    std::string_view code, symbol;
    int fractionDigits;
};
constexpr Currency kCurrencies[] = {
    {"USD", "$", 2},   {"EUR", "\u20AC", 2}, {"GBP", "\u00A3", 2}, {"JPY", "\u00A5", 0},
    {"CAD", "CA$", 2}, {"AUD", "A$", 2},     {"CHF", "CHF", 2},    {"SEK", "kr", 2},
};
struct Country {
    std::string_view country, currency;
};
// Each currency named here has a row in kCurrencies. A new one needs a row there too, or it shows
// its code as the symbol and two digits.
constexpr Country kCountries[] = {
    {"US", "USD"}, {"GB", "GBP"}, {"JP", "JPY"}, {"CA", "CAD"}, {"AU", "AUD"}, {"CH", "CHF"}, {"SE", "SEK"},
    {"DE", "EUR"}, {"FR", "EUR"}, {"IT", "EUR"}, {"ES", "EUR"}, {"NL", "EUR"}, {"AT", "EUR"}, {"IE", "EUR"},
};
// Languages that write the decimal comma and the symbol after the amount.
constexpr std::string_view kCommaLanguages[] = {"de", "fr", "it", "es", "nl", "sv", "pt", "pl", "da", "fi", "nb"};

const Currency* findCurrency(const std::string& code) {
    for (const Currency& c : kCurrencies)
        if (c.code == code) return &c;
    return nullptr;
}

bool commaLanguage(const std::string& language) {
    for (std::string_view l : kCommaLanguages)
        if (l == language) return true;
    return false;
}
}  // namespace

NSLocale* NSLocale::localeWithLocaleIdentifier(const std::string& identifier) {
    return NSMakeAutoreleased<NSLocale>([&](NSLocale* l) { return l->initWithLocaleIdentifier(identifier); });
}

NSLocale* NSLocale::currentLocale() { return localeWithLocaleIdentifier("en_US"); }

bool NSLocale::initWithLocaleIdentifier(const std::string& identifier) {
    identifier_ = identifier;
    std::string base = identifier;
    const size_t at = identifier.find('@');
    if (at != std::string::npos) {
        base = identifier.substr(0, at);
        const std::string keywords = identifier.substr(at + 1);
        const std::string key = "currency=";
        size_t k = keywords.find(key);
        if (k != std::string::npos) {
            size_t end = keywords.find(';', k);
            // For "de_DE@currency=eur;x=1" the keywords start at "currency=", so k is 0, the key
            // is 9 long and `end` is 12: three characters, "eur", are taken.
            currency_ = keywords.substr(k + key.size(), end == std::string::npos ? end : end - k - key.size());
            // The table lookup is exact and its codes are upper case. The unsigned char cast is
            // needed because toupper is undefined for negative values.
            for (char& c : currency_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    const size_t sep = base.find_first_of("_-");
    // Without a separator `sep` is npos, so the whole base is the language and the country stays
    // empty.
    language_ = base.substr(0, sep);
    if (sep != std::string::npos) country_ = base.substr(sep + 1);
    // The keyword wins over the country; an empty "@currency=" still falls back to it.
    if (currency_.empty())
        for (const Country& c : kCountries)
            if (c.country == country_) currency_ = std::string(c.currency);
    return true;
}

std::string NSLocale::currencySymbol() const {
    const Currency* c = findCurrency(currency_);
    // An unlisted code such as "NOK" is its own symbol.
    return c ? std::string(c->symbol) : currency_;
}

int NSLocale::currencyFractionDigits() const {
    const Currency* c = findCurrency(currency_);
    return c ? c->fractionDigits : 2;
}

std::string NSLocale::decimalSeparator() const { return commaLanguage(language_) ? "," : "."; }

// The reverse of decimalSeparator, so the two always differ.
std::string NSLocale::groupingSeparator() const { return commaLanguage(language_) ? "." : ","; }

bool NSLocale::currencySymbolAfterAmount() const { return commaLanguage(language_); }

bool NSLocale::isEqual(const NSObject* other) const {
    const auto* o = NSCast<NSLocale>(other);
    // Spelling counts: "de_DE" and "de-DE" are unequal although they split into the same parts.
    return o && o->identifier_ == identifier_;
}
