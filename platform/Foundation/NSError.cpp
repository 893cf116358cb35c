/*
 * Builds error values, compares them and renders their text. description() embeds
 * localizedDescription(), which prefers the text in the user info and otherwise composes a
 * sentence from domain and code.
 */
#include "Foundation/NSError.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSStringFormat.h"

const char* const NSLocalizedDescriptionKey = "NSLocalizedDescription";

NS_IMPLEMENT_CLASS(NSError, NSObject)

NSError* NSError::errorWithDomain(const std::string& domain, long code, NSDictionary* userInfo) {
    return NSMakeAutoreleased<NSError>([&](NSError* e) { return e->initWithDomain(domain, code, userInfo); });
}

bool NSError::initWithDomain(const std::string& domain, long code, NSDictionary* userInfo) {
    domain_ = domain;
    code_ = code;
    if (userInfo) userInfo_ = Ref<NSDictionary>::adopt(static_cast<NSDictionary*>(userInfo->copy()));
    return true;
}

std::string NSError::localizedDescription() const {
    // The typed lookup gives nullptr for a missing key or a value of another class, so a
    // non-string entry also falls through to the generated sentence.
    if (userInfo_ && userInfo_->stringObjectForKey(NSLocalizedDescriptionKey))
        return userInfo_->stringForKey(NSLocalizedDescriptionKey);
    return NSFormat("The operation couldn't be completed. (%s error %ld.)", domain_, code_);
}

bool NSError::isEqual(const NSObject* other) const {
    auto* e = NSCast<NSError>(other);
    if (!e) return false;
    if (e == this) return true;
    // The first test also covers two null dictionaries; when just this side is null, the result is
    // false without a call through null.
    bool sameInfo = userInfo_ == e->userInfo_ || (userInfo_ && userInfo_->isEqual(e->userInfo_));
    return e->domain_ == domain_ && e->code_ == code_ && sameInfo;
}

std::string NSError::description() const {
    return NSFormat("Error Domain=%s Code=%ld \"%s\"", domain_, code_, localizedDescription());
}
