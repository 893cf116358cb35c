#pragma once
// Turns a form's input views into request parameters: for each view tag in
// the map, the view found under the root writes its value under the mapped
// parameter name (labels and text views and fields their text, switches
// their state). Any other view, or none, raises "Invalid view class".
#include "Foundation/NSDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFISerializer.h"

class UIView;

class OFViewDataGetter : public NSObject, public OFISerialized {
    NS_CLASS(OFViewDataGetter, NSObject)

    // map: tag (as a number or numeric string) -> parameter name.
    static OFViewDataGetter* getterWithView(UIView* view, NSDictionary* map);
    bool initWithView(UIView* view, NSDictionary* map);
    void serializeToOFISerializer(OFISerializer* serializer) override;

    NSDictionary* dataMap() const { return mDataMap; }
    UIView* rootView() const { return mRootView; }

private:
    Ref<NSDictionary> mDataMap;
    Ref<UIView> mRootView;
};
