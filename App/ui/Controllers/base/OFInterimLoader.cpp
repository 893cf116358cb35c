/*
 * Finds screens, cells and views by a short name, first in the nibs of the known bundles and then,
 * for controllers and cells, among the registered classes. The kind of object decides the suffix
 * added to the name. Failures are logged and give nullptr, so callers must check the result.
 */
#include "OFInterimLoader.h"

#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"
#include "UIKit/UINib.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

namespace {

// Kept in order of registration, which is also the order of the search; the same bundle given
// twice is held twice.
std::vector<Ref<NSBundle>>& extraBundles() {
    static std::vector<Ref<NSBundle>> bundles;
    return bundles;
}

// The first bundle with the nib wins: the resource bundle, then the main one, then the registered
// ones. A registered bundle therefore cannot replace a nib that either of the first two has.
NSBundle* bundleHolding(const std::string& nibName) {
    auto holds = [&](NSBundle* b) { return b && !b->pathForResource(nibName, "nib").empty(); };
    if (holds(VuzoVedev::getResourceBundle())) return VuzoVedev::getResourceBundle();
    if (holds(NSBundle::mainBundle())) return NSBundle::mainBundle();
    for (const Ref<NSBundle>& b : extraBundles())
        if (holds(b)) return b;
    return nullptr;
}

template <class T>
T* fromNib(const std::string& nibName, NSObject* owner) {
    NSBundle* bundle = bundleHolding(nibName);
    if (!bundle) return nullptr;
    UINib* nib = UINib::nibWithNibName(nibName, bundle);
    if (!nib) return nullptr;
    NSArray* objects = nib->instantiateWithOwner(owner, nullptr);
    if (!objects) return nullptr;
    // Takes the first top-level object of the wanted type, so the order within the nib matters
    // when there are several.
    for (NSObject* object : *objects)
        if (auto* typed = dynamic_cast<T*>(object)) return typed;
    return nullptr;
}

}  // namespace

void OFInterimLoader::registerResourceBundle(NSBundle* bundle) {
    if (bundle) extraBundles().emplace_back(bundle);
}

void OFInterimLoader::resetRegisteredBundles() { extraBundles().clear(); }

UIViewController* OFInterimLoader::load(const std::string& name, NSObject* owner) {
    if (auto* controller = fromNib<UIViewController>(name + "ControllerOf", owner)) {
        // Its view came with it from the layout: the controller sets it up
        // as it does a view it loads itself.
        if (controller->isViewLoaded()) controller->viewDidLoad();
        return controller;
    }
    // For "AnnouncementDetail" the nib tried above is "AnnouncementDetailControllerOf" and the
    // class here is "OFAnnouncementDetailController".
    NSClass* cls = NSClass::named("OF" + name + "Controller");
    NSObject* object = cls ? cls->createInstance() : nullptr;
    // A class of that name that is no view controller counts as a failure too.
    auto* controller = dynamic_cast<UIViewController*>(object);
    if (!controller) NSLog("Failed trying to load controller %s", name);
    return controller;
}

UITableViewCell* OFInterimLoader::loadCell(const std::string& name, NSObject* owner) {
    UITableViewCell* cell = fromNib<UITableViewCell>(name + "CellOf", owner);
    if (!cell) {
        NSClass* cls = NSClass::named("OF" + name + "Cell");
        auto* helper = cls ? dynamic_cast<OFTableCellHelper*>(cls->alloc()) : nullptr;
        if (helper) {
            // The object from alloc is owned here: a successful init hands it to the autorelease
            // pool, as the result is returned unowned, and a failed one releases it at once.
            if (helper->initOFTableCellHelper(name)) {
                helper->autorelease();
                cell = helper;
            } else {
                helper->release();
            }
        }
    }
    // Applies to cells from a nib and from a class alike. Table views find cells to reuse by this
    // identifier, so a cell under another one would not be found again by its name.
    if (cell && cell->reuseIdentifier() != name) {
        NSLog("Table cell '%s' has an incorrect reuse identifier. Expected '%s' but was '%s'", name, name,
              cell->reuseIdentifier());
        return nullptr;
    }
    if (!cell) NSLog("Failed trying to load table cell %s", name);
    return cell;
}

// Views have no class to fall back on: without a nib called the name plus "Of" there is none.
UIView* OFInterimLoader::loadView(const std::string& name, NSObject* owner) {
    UIView* view = fromNib<UIView>(name + "Of", owner);
    if (!view) NSLog("Failed trying to load view %s", name);
    return view;
}
