/*
 * Keeps the object a cell shows and passes each change on, first to the subclass's hook and then,
 * for changeResource, to the owning list. The object is stored before the hook runs, so an
 * override can already read it through resource().
 */
#include "OFTableCellHelper.h"

#include <cstdlib>

#include "OFTableCellBackgroundView.h"
#include "OFTableControllerHelper.h"

// The loader makes cells of a class by this initialiser, so that each
// subclass builds its own content.
NS_IMPLEMENT_CLASS(OFTableCellHelper, UITableViewCell,
                   cls.method("initOFTableCellHelper:", &OFTableCellHelper::initOFTableCellHelper);)

OFTableCellHelper::~OFTableCellHelper() = default;

bool OFTableCellHelper::initOFTableCellHelper(const std::string& reuseIdentifier) {
    return initWithStyle(UITableViewCellStyleDefault, reuseIdentifier);
}

void OFTableCellHelper::changeResource(NSObject* resource) {
    // The hook may change the resource again and so release this one, which is still needed for
    // the call to the list.
    Ref<NSObject> keep(resource);
    mResource = resource;
    onResourceChanged(resource);
    if (mOwningTable) mOwningTable->onCellResourceChanged(this, resource);
}

void OFTableCellHelper::changeResourceWithCellIndex(NSObject* resource, unsigned index) {
    mResource = resource;
    onResourceChangedWithCellIndex(resource, index);
}

void OFTableCellHelper::setEdgeStyle(int style) {
    // Backgrounds of another class, or missing ones, are skipped, each independently of the other.
    if (auto* bg = dynamic_cast<OFTableCellBackgroundView*>(backgroundView())) bg->setEdgeStyle(style);
    if (auto* bg = dynamic_cast<OFTableCellBackgroundView*>(selectedBackgroundView())) bg->setEdgeStyle(style);
}

void OFTableCellHelper::populateViewDataMap(NSMutableDictionary*) { forgotToOverride("populateViewDataMap:"); }

void OFTableCellHelper::forgotToOverride(const char* selector) const {
    NSAssert(false, "Controller '%s' forgot to override '%s'", className().c_str(), selector);
    // Ends the program even where NSAssert is compiled out, which keeps the [[noreturn]] promise.
    std::abort();
}
