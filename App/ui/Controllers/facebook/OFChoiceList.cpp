/*
 * Builds the choice list's controller and presents it without animation on the dashboard's root
 * controller.
 */
#include "OFChoiceList.h"

#include "OFChoiceListController.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

OFChoiceListController* OFChoiceList::showChoiceListWithDelegate(OFChoiceListDelegate* delegate, CGPoint location,
                                                                NSArray* choices) {
    UIViewController* root = VuzoVedev::getRootController();
    if (!root) return nullptr;
    // Autoreleased: the caller gets no ownership and must retain the controller to keep it beyond
    // the list's closing.
    OFChoiceListController* controller = NSMakeAutoreleased<OFChoiceListController>(
        [&](OFChoiceListController* c) { return c->initWithDelegate(delegate, location, choices); });
    root->presentModalViewController(controller, false);
    return controller;
}
