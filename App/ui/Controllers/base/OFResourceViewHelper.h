#pragma once
// A view that shows one resource and redraws itself when it changes.
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class OFResourceViewHelper : public UIView {
    NS_CLASS(OFResourceViewHelper, UIView)

    ~OFResourceViewHelper() override;
    void changeResource(NSObject* resource);
    NSObject* resource() const { return mResource; }
    // Required of every such view.
    virtual void onResourceChanged(NSObject* resource);

private:
    Ref<NSObject> mResource;
};
