// The layout-file reader on untrusted bytes: the property list is read, every
// object made through the class registry with its properties, connected to an
// owner (or to none, as the length of the input picks) and checked the way
// the validator checks; the loaded views are then laid out and measured.
// Nothing may crash, leak or be called by a name no class registered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSString.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINib.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"

namespace {
// An owner like a screen's: outlets of a few kinds and one action.
class FuzzLayoutOwner : public NSObject {
    NS_CLASS(FuzzLayoutOwner, NSObject)
public:
    UILabel* nameLabel = nullptr;
    UITextField* entry = nullptr;
    Ref<UIView> view;
    int clicks = 0;
    void sendClicked(NSObject*) { ++clicks; }
};
NS_IMPLEMENT_CLASS(FuzzLayoutOwner, NSObject,
    cls.field("nameLabel", &FuzzLayoutOwner::nameLabel);
    cls.field("entry", &FuzzLayoutOwner::entry);
    cls.field("view", &FuzzLayoutOwner::view);
    cls.method("sendClicked:", &FuzzLayoutOwner::sendClicked);
)

void exercise(UIView* v, int depth) {
    if (!v || depth > 64) return;
    v->layoutIfNeeded();
    (void)v->sizeThatFits(CGSizeMake(100, 100));
    if (auto* b = NSCast<UIControl>(v)) b->sendActionsForControlEvents(UIControlEventTouchUpInside);
    for (UIView* s : v->subviews()) exercise(s, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    UINib* nib = UINib::nibWithData(data, size, "Fuzz.nib", nullptr);
    if (!nib) return 0;
    (void)nib->problems();
    Ref<FuzzLayoutOwner> owner = Ref<FuzzLayoutOwner>::adopt(
        NSMake<FuzzLayoutOwner>([](FuzzLayoutOwner* o) { return o->init(); }));
    NSObject* given = size % 3 == 0 ? static_cast<NSObject*>(owner.get())
                      : size % 3 == 1 ? nullptr
                                      : static_cast<NSObject*>(NSString::stringWithString(""));
    if (NSArray* top = nib->instantiateWithOwner(given, nullptr)) {
        for (unsigned i = 0; i < top->count(); ++i) exercise(NSCast<UIView>(top->objectAtIndex(i)), 0);
    }
    return 0;
}
