/*
 * Turns the parameter of a colour tag into the UIColor stored under the foreground colour
 * attribute.
 */
#include "OFColorMarkupAttribute.h"

#include "CTParagraphStyle.h"
#include "NSString+VuzoVedev.h"
#include "OFLogging.h"
#include "UIKit/UIColor.h"

const OFColorMarkupAttribute& OFColorMarkupAttribute::shared() {
    static const OFColorMarkupAttribute instance;
    return instance;
}

const char* OFColorMarkupAttribute::attributeKey() const { return kCTForegroundColorAttributeName; }

UIColor* OFColorMarkupAttribute::colorForParameter(const std::optional<std::string>& param) {
    // A tag without a parameter ends like a malformed one, with no colour.
    if (!param) return nullptr;
    const std::optional<OFColorComponents> c = OFStringToColor(*param);
    if (!c) return nullptr;
    return UIColor::colorWithRed(c->red, c->green, c->blue, c->alpha);
}

NSObject* OFColorMarkupAttribute::valueForParameter(const std::optional<std::string>& param, UIFont*) const {
    UIColor* color = colorForParameter(param);
    // Logged here and not in colorForParameter, so that other callers can try a text as a colour
    // quietly.
    if (!color) OFLog(kOFLogRankDiagnostic, "Color not correct format: %@", param ? param->c_str() : nullptr);
    return color;
}
