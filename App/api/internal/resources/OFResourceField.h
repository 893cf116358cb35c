#pragma once
// One entry of a server resource's field map: the setter for a parsed value,
// the getter used when writing the resource out, and for nested resources
// their class or that the field holds a list of them.
#include <string>

#include "Foundation/NSObject.h"

class NSClass;

class OFResourceField : public NSObject {
    NS_CLASS(OFResourceField, NSObject)

    bool initWithSetter(SEL setter, SEL getter, NSClass* klass, bool isArray);
    static OFResourceField* fieldSetter(SEL setter);
    static OFResourceField* fieldSetter(SEL setter, SEL getter);
    static OFResourceField* nestedResourceSetter(SEL setter, SEL getter, NSClass* klass);
    static OFResourceField* nestedResourceArraySetter(SEL setter);
    static OFResourceField* nestedResourceArraySetter(SEL setter, SEL getter);

    SEL setter() const { return mSetter; }
    void setSetter(SEL s) { mSetter = s; }
    SEL getter() const { return mGetter; }
    void setGetter(SEL s) { mGetter = s; }
    NSClass* resourceClass() const { return mResourceClass; }
    void setResourceClass(NSClass* klass) { mResourceClass = klass; }
    bool isArray() const { return mIsArray; }
    void setIsArray(bool isArray) { mIsArray = isArray; }

    std::string description() const override;

private:
    SEL mSetter = nullptr;
    SEL mGetter = nullptr;
    NSClass* mResourceClass = nullptr;  // class records live for the whole run
    bool mIsArray = false;
};
