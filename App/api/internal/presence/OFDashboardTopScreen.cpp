/*
 * Keeps a list of screen classes with their roles and answers which role the dashboard's top
 * screen has. Screen classes enter themselves while the program starts; later lookups climb from a
 * screen's class towards the root.
 */
#include "OFDashboardTopScreen.h"

#include <utility>
#include <vector>

#include "Foundation/NSClass.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

namespace {
std::vector<std::pair<NSClass*, OFDashboardScreenRole>>& declared() {
    // Made on first use, because declarations run from static initialisers of other source files,
    // whose order is not fixed. It is not destroyed at exit.
    static auto* roles = new std::vector<std::pair<NSClass*, OFDashboardScreenRole>>();
    return *roles;
}
}  // namespace

bool OFDashboardTopScreen::declare(NSClass* screenClass, OFDashboardScreenRole role) {
    if (!screenClass) return true;
    // Declaring a class twice replaces its role, so the list holds one entry per class.
    for (auto& entry : declared())
        if (entry.first == screenClass) {
            entry.second = role;
            return true;
        }
    declared().emplace_back(screenClass, role);
    return true;
}

OFDashboardScreenRole OFDashboardTopScreen::roleOf(const UIViewController* screen) {
    if (!screen) return OFDashboardScreenRole::None;
    // The nearest declared class up the screen's class chain decides.
    for (const NSClass* c = screen->getClass(); c; c = c->superclass())
        for (const auto& [declaredClass, role] : declared())
            if (declaredClass == c) return role;
    // Reached when neither the class nor an ancestor was declared.
    return OFDashboardScreenRole::Other;
}

UIViewController* OFDashboardTopScreen::top() {
    UINavigationController* navigation = VuzoVedev::getActiveNavigationController();
    return navigation ? navigation->topViewController() : nullptr;
}
