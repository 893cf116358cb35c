/*
 * Builds the entries of a resource's field map: the five factories differ only in which of getter,
 * class and list flag they fill in, and all go through one helper that returns an autoreleased
 * entry, which lasts only if something such as a dictionary retains it.
 */
#include "OFResourceField.h"

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(OFResourceField, NSObject)

namespace {
OFResourceField* makeResourceField(SEL setter, SEL getter, NSClass* klass, bool isArray) {
    return NSMakeAutoreleased<OFResourceField>(
        [&](OFResourceField* f) { return f->initWithSetter(setter, getter, klass, isArray); });
}
}  // namespace

bool OFResourceField::initWithSetter(SEL setter, SEL getter, NSClass* klass, bool isArray) {
    mSetter = setter;
    mGetter = getter;
    mResourceClass = klass;
    mIsArray = isArray;
    return true;
}

OFResourceField* OFResourceField::fieldSetter(SEL setter) { return makeResourceField(setter, nullptr, nullptr, false); }
OFResourceField* OFResourceField::fieldSetter(SEL setter, SEL getter) {
    return makeResourceField(setter, getter, nullptr, false);
}
OFResourceField* OFResourceField::nestedResourceSetter(SEL setter, SEL getter, NSClass* klass) {
    return makeResourceField(setter, getter, klass, false);
}
// A list entry carries no class; the flag alone sets it apart from a plain field, whose class is
// null too.
OFResourceField* OFResourceField::nestedResourceArraySetter(SEL setter) {
    return makeResourceField(setter, nullptr, nullptr, true);
}
OFResourceField* OFResourceField::nestedResourceArraySetter(SEL setter, SEL getter) {
    return makeResourceField(setter, getter, nullptr, true);
}

// A plain field has no class and a setter-only field no getter, so each is tested before its name
// is read.
std::string OFResourceField::description() const {
    return NSFormat("Resource field setter:%s getter:%s klass:%@ array?%@", mSetter ? mSetter->name() : "(null)",
                    mGetter ? mGetter->name() : "(null)", mResourceClass ? mResourceClass->name().c_str() : nullptr,
                    mIsArray ? "YES" : "NO");
}
