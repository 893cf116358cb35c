/*
 * Reads a form's values at the moment of serialization. The getter keeps strong references to the
 * root view and the tag map; serializeToOFISerializer then walks the map, finds each view by a tag
 * search from the root and picks the value by the view's class. Nothing is cached, so a second
 * call writes whatever the views hold by then.
 */
#include "OFViewDataGetter.h"

#include <cstdlib>

#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "OFLogging.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIView+VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFViewDataGetter, NSObject)

OFViewDataGetter* OFViewDataGetter::getterWithView(UIView* view, NSDictionary* map) {
    return NSMakeAutoreleased<OFViewDataGetter>([&](OFViewDataGetter* g) { return g->initWithView(view, map); });
}

bool OFViewDataGetter::initWithView(UIView* view, NSDictionary* map) {
    mRootView = view;
    mDataMap = map;
    return true;
}

void OFViewDataGetter::serializeToOFISerializer(OFISerializer* serializer) {
    if (!mDataMap) return;
    for (auto [key, value] : *mDataMap) {
        // The map's keys are view tags written as text.
        int tag = std::atoi(key.c_str());
        std::string name = value ? value->description() : "";
        // atoi reads "12" as 12 and text without leading digits as 0. A search for 0 matches the
        // first view tagged 0, starting with the root itself.
        UIView* view = OFFindViewByTag(mRootView, tag);
        if (auto* label = NSCast<UILabel>(view)) {
            serializer->ioNSStringToKey(name, label->text());
        } else if (auto* field = NSCast<UITextField>(view)) {
            serializer->ioNSStringToKey(name, field->text());
        } else if (auto* textView = NSCast<UITextView>(view)) {
            serializer->ioNSStringToKey(name, textView->text());
        } else if (auto* toggle = NSCast<UISwitch>(view)) {
            serializer->ioBoolToKey(name, toggle->isOn());
        } else {
            // A tag that matches no view ends here too, reported as "nil". Pairs written before
            // the exception remain in the serializer.
            std::string klass = view ? view->className() : "nil";
            OFLog(kOFLogRankDiagnostic, "Attempting to get a value on an unsupported view class (%@)", klass);
            NSException::raise("Invalid view class", "OFViewDataGetter does not support " + klass);
        }
    }
}
