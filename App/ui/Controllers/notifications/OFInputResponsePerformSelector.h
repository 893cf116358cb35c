#pragma once
// Sends a selector to a target. The target is kept alive by the response, so
// that a response outliving its target's other owners never messages a
// freed object.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFNotificationInputResponse.h"

class OFInputResponsePerformSelector : public NSObject, public OFNotificationInputResponse {
    NS_CLASS(OFInputResponsePerformSelector, NSObject)

    // Autoreleased.
    static OFInputResponsePerformSelector* responseWithSelector(SEL selector, NSObject* target);
    bool initWithSelector(SEL selector, NSObject* target);

    // Nothing when the target lacks the selector.
    void respondToInput() override;

    NSObject* target() const { return mTarget; }
    SEL selector() const { return mSelector; }

private:
    Ref<NSObject> mTarget;
    SEL mSelector = nullptr;
};
