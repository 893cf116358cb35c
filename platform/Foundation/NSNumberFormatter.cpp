/*
 * Turns a boxed number into text according to the style and locale set on the formatter
 * beforehand. Null, NaN and infinities are answered first, then the style picks the fraction
 * digits and separators. One helper rounds and groups the magnitude, and the caller puts the sign
 * back.
 */
#include "Foundation/NSNumberFormatter.h"

#include <cmath>
#include <cstdio>

#include "Foundation/NSLocale.h"
#include "Foundation/NSNumber.h"

NS_IMPLEMENT_CLASS(NSNumberFormatter, NSObject)

namespace {
// The digits of |value| rounded to `fraction` places, grouped by threes. The
// small nudge makes decimal halves that binary cannot hold exactly (2.675)
// round up, as they read.
std::string formatAmount(double value, int fraction, bool trimZeros, const std::string& decimal,
                         const std::string& grouping) {
    char buf[512];
    // The sign is dropped here, so grouping sees only digits and callers must prepend the minus
    // themselves.
    std::snprintf(buf, sizeof buf, "%.*f", fraction, std::fabs(value) + 1e-9 * std::pow(10.0, -fraction));
    std::string digits = buf;
    std::string whole = digits, part;
    const size_t dot = digits.find('.');
    if (dot != std::string::npos) {
        whole = digits.substr(0, dot);
        part = digits.substr(dot + 1);
    }
    if (trimZeros)
        while (!part.empty() && part.back() == '0') part.pop_back();
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: 1234567 gets one at i =
        // 1 and i = 4, giving 1,234,567.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += grouping;
        grouped += whole[i];
    }
    // When trimming empties the fraction, the decimal separator goes too: 3.000 becomes 3, while
    // 2.500 becomes 2.5.
    return part.empty() ? grouped : grouped + decimal + part;
}
}  // namespace

bool NSNumberFormatter::init() { return true; }

void NSNumberFormatter::setLocale(NSLocale* locale) { locale_ = locale; }

std::string NSNumberFormatter::stringFromNumber(const NSNumber* number) const {
    if (!number) return "";
    const double v = number->doubleValue();
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+\u221E" : "-\u221E";
    if (style_ == NSNumberFormatterNoStyle) {
        // Integers skip the double, which cannot hold every value above 2^53.
        if (number->isInteger() || number->isBoolean()) return number->stringValue();
        const std::string amount = formatAmount(v, 0, false, ".", "");
        // -0.4 rounds to "0" and gets no minus.
        return (v < 0 && amount != "0" ? "-" : "") + amount;
    }
    NSLocale* locale = locale_ ? locale_.get() : NSLocale::currentLocale();
    const std::string sign = v < 0 ? "-" : "";
    if (style_ == NSNumberFormatterCurrencyStyle) {
        const std::string amount = formatAmount(v, locale->currencyFractionDigits(), false,
                                                locale->decimalSeparator(), locale->groupingSeparator());
        if (locale->currencySymbolAfterAmount()) return sign + amount + " " + locale->currencySymbol();
        return sign + locale->currencySymbol() + amount;
    }
    return sign + formatAmount(v, 3, true, locale->decimalSeparator(), locale->groupingSeparator());
}
