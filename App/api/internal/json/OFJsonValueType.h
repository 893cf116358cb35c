#pragma once
// How one decoded JSON value is applied to the object being filled: through
// a setter selector, after a conversion that each subclass defines.
#include "Foundation/NSObject.h"

class OFJsonValueType : public NSObject {
    NS_CLASS(OFJsonValueType, NSObject)

    // Autoreleased; a base instance, whose setValue raises.
    static OFJsonValueType* valueWithSelector(SEL selector);

    SEL selector() const { return selector_; }
    void setSelector(SEL selector) { selector_ = selector; }
    // Raises NSGenericException in the base class.
    virtual void setValue(NSObject* value, NSObject* target) const;

protected:
    // Builds an autoreleased value type of class T.
    template <class T>
    static T* make(SEL selector) {
        T* v = NSCreate<T>();
        v->selector_ = selector;
        return v;
    }

private:
    SEL selector_ = nullptr;
};
