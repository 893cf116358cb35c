#include "OFInterimLoader.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "OFTableCellHelper.h"
#include "UIKit/UINib.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

namespace {

template <class T>
T* fromNib(const std::string& nibName, NSObject* owner) {
    NSBundle* bundle = VuzoVedev::getResourceBundle();
    if (!bundle || bundle->pathForResource(nibName, "nib").empty()) bundle = NSBundle::mainBundle();
    if (!bundle || bundle->pathForResource(nibName, "nib").empty()) return nullptr;
    UINib* nib = UINib::nibWithNibName(nibName, bundle);
    if (!nib) return nullptr;
    NSArray* objects = nib->instantiateWithOwner(owner, nullptr);
    if (!objects) return nullptr;
    for (NSObject* object : *objects)
        if (auto* typed = dynamic_cast<T*>(object)) return typed;
    return nullptr;
}

}  // namespace

UIViewController* OFInterimLoader::load(const std::string& name, NSObject* owner) {
    if (auto* controller = fromNib<UIViewController>(name + "ControllerOf", owner)) return controller;
    NSClass* cls = NSClass::named("OF" + name + "Controller");
    NSObject* object = cls ? cls->createInstance() : nullptr;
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
            if (helper->initOFTableCellHelper(name)) {
                helper->autorelease();
                cell = helper;
            } else {
                helper->release();
            }
        }
    }
    if (cell && cell->reuseIdentifier() != name) {
        NSLog("Table cell '%s' has an incorrect reuse identifier. Expected '%s' but was '%s'", name, name,
              cell->reuseIdentifier());
        return nullptr;
    }
    if (!cell) NSLog("Failed trying to load table cell %s", name);
    return cell;
}

UIView* OFInterimLoader::loadView(const std::string& name, NSObject* owner) {
    UIView* view = fromNib<UIView>(name + "Of", owner);
    if (!view) NSLog("Failed trying to load view %s", name);
    return view;
}
