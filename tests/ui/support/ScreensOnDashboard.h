#pragma once
// What the fixtures of the dashboard's community screens (forums,
// announcements, chat) share on top of the people fixture's signed-in
// player and server: pushing, tapping and popping with the requests they
// start answered, the visible rows of a kind, the alert on top, and the
// check that a label shows its whole text.
#include <algorithm>
#include <string>
#include <vector>

#include "../people/PeopleFixture.h"
#include "OFFramedNavigationController.h"
#include "OFNavigationController.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UITableView.h"

class ScreensOnDashboard : public PeopleOnDashboard {
public:
    explicit ScreensOnDashboard(const std::string& profile) : PeopleOnDashboard(profile) {}

    OFFramedNavigationController* framed() const { return dynamic_cast<OFFramedNavigationController*>(nav()); }

    bool quiet() const {
        auto* stack = dynamic_cast<OFNavigationController*>(nav());
        return !provider->hasWorkInHand() && !(stack && stack->loadingController());
    }
    // The requests in flight answer, the screens they lead to move in, and
    // what those ask for answers too.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            spinUntil([&] { return quiet(); }, 10);
            driver().advance(0.3);
            if (quiet()) break;
        }
        driver().advance(0.4);
    }
    // Pushes a screen on the open dashboard and lets it load.
    template <class T>
    T* push(UIViewController* screen) {
        if (!screen || !framed()) return nullptr;
        framed()->pushViewController(screen, true);
        driver().advance(0.6);
        settle();
        return dynamic_cast<T*>(screen);
    }
    void tap(UIView* view) {
        driver().tap(view);
        driver().advance(0.6);
        settle();
    }
    void pop() {
        nav()->popViewControllerAnimated(true);
        driver().advance(0.6);
        settle();
    }

    // The visible cells of a kind, top first.
    template <class Cell>
    static std::vector<Cell*> rows(UITableView* table) {
        std::vector<Cell*> out;
        for (UITableViewCell* c : table->visibleCells())
            if (auto* cell = dynamic_cast<Cell*>(c)) out.push_back(cell);
        std::sort(out.begin(), out.end(), [](Cell* a, Cell* b) { return a->frame().origin.y < b->frame().origin.y; });
        return out;
    }
    static UIAlertView* topAlert() {
        auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    static void dismissAlerts() {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    }
    // Whether a label's text fits it as laid out: nothing cut.
    static bool fits(UILabel* label) {
        const CGRect r = label->frame();
        const CGSize need = sizeWithFont(label->text(), label->font(), CGSizeMake(r.size.width, 1e7f));
        return label->numberOfLines() == 0 ? need.height <= r.size.height + 0.5f
                                           : sizeWithFont(label->text(), label->font()).width <= r.size.width + 0.5f;
    }
};
