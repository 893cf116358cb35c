#pragma once
// A screen that replaces one that cannot go on: a title "Error" and a
// message, with an optional button that switches to the offline dashboard.
// Also the empty-data footer of lists ("EmptyDataSet").
#include <string>

#include "Foundation/Ref.h"
#include "OFViewController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"

class OFDeadEndErrorController : public OFViewController {
    NS_CLASS(OFDeadEndErrorController, OFViewController)

    // Autoreleased; nullptr when the screen cannot be made.
    static OFDeadEndErrorController* deadEndErrorWithMessage(const std::string& message);
    static OFDeadEndErrorController* deadEndErrorWithMessageAndOfflineButton(const std::string& message);
    static OFDeadEndErrorController* mustBeOnlineErrorWithMessage(const std::string& message);
    ~OFDeadEndErrorController() override;

    const std::string& message() const { return mMessage; }
    void setMessage(const std::string& message) { mMessage = message; }
    UILabel* messageView() const { return mMessageView; }
    void setMessageView(UILabel* label) { mMessageView = label; }
    UIButton* offlineButton() const { return mOfflineButton; }
    void setOfflineButton(UIButton* button) { mOfflineButton = button; }

    void loadView() override;
    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void offlinePressed();
    void dismiss();
    void registerActionsNow() {}

protected:
    // Loads the named screen as a dead-end screen, falling back to this
    // class when there is no layout for it.
    template <class T>
    static T* loadNamed(const std::string& name) {
        if (auto* loaded = dynamic_cast<T*>(loadByName(name))) return loaded;
        return NSCreate<T>();
    }
    static UIViewController* loadByName(const std::string& name);

private:
    std::string mMessage;
    Ref<UILabel> mMessageView;
    Ref<UIButton> mOfflineButton;
};
