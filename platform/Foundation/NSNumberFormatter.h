#pragma once
// Numbers as text in a locale's conventions: plain, decimal (grouped, up to
// three fraction digits) or currency (grouped, the currency's fraction digits,
// its symbol before or after the amount).
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSLocale;
class NSNumber;

enum NSNumberFormatterStyle {
    NSNumberFormatterNoStyle = 0,
    NSNumberFormatterDecimalStyle = 1,
    NSNumberFormatterCurrencyStyle = 2,
};
enum NSNumberFormatterBehavior {
    NSNumberFormatterBehaviorDefault = 0,
    NSNumberFormatterBehavior10_4 = 1040,
};

class NSNumberFormatter : public NSObject {
    NS_CLASS(NSNumberFormatter, NSObject)

    bool init() override;

    int formatterBehavior() const { return behavior_; }
    void setFormatterBehavior(int behavior) { behavior_ = behavior; }
    int numberStyle() const { return style_; }
    void setNumberStyle(int style) { style_ = style; }
    // nullptr means the current locale.
    NSLocale* locale() const { return locale_.get(); }
    void setLocale(NSLocale* locale);

    // "" for a null number; NaN and infinities as "NaN", "+∞", "-∞".
    std::string stringFromNumber(const NSNumber* number) const;

private:
    int behavior_ = NSNumberFormatterBehavior10_4;
    int style_ = NSNumberFormatterNoStyle;
    Ref<NSLocale> locale_;
};
