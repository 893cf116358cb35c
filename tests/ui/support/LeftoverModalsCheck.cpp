// An alert, an action sheet or a scripted answer left behind by a test is
// handed to whichever test runs next in the same process: the next test sees
// an alert it never caused, or a scripted answer taps a button of its own
// alert. Every test of this program is checked as it ends: what it left fails
// it, by name, and is cleared so that the tests after it start clean.
#include <gtest/gtest.h>

#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"

namespace {

class LeftoverModalsCheck : public testing::EmptyTestEventListener {
    // Runs after the fixture is gone (and before the test's autorelease pool
    // is emptied), so what is still up here nothing will take down.
    void OnTestEnd(const testing::TestInfo&) override {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) {
            ADD_FAILURE() << "the test left an alert up: \"" << alert->title() << "\" / \"" << alert->message()
                          << "\"";
            // Its delegate may have gone with the fixture: it is not told.
            alert->setDelegate(nullptr);
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        }
        for (UIActionSheet* sheet : UIActionSheet::visibleSheets()) {
            ADD_FAILURE() << "the test left an action sheet up: \"" << sheet->title() << "\"";
            sheet->setDelegate(nullptr);
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        }
        if (const size_t left = UIAlertView::scriptedAnswersLeft()) {
            ADD_FAILURE() << "the test left " << left << " scripted alert answer(s) unused";
            UIAlertView::clearScriptedAnswers();
        }
        if (const size_t left = UIActionSheet::scriptedAnswersLeft()) {
            ADD_FAILURE() << "the test left " << left << " scripted action sheet answer(s) unused";
            UIActionSheet::clearScriptedAnswers();
        }
    }
};

// Listeners appended before the tests run hear every test's end.
const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new LeftoverModalsCheck);
    return true;
}();

}  // namespace
