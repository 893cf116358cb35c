#pragma once
// Shows "DoBootstrap" when the client asks the player to confirm the account:
// pushed on the navigation stack that is up when the dashboard is full screen
// and no modal is asked for, else as the root of a new stack (bar hidden) in
// a new intro container, presented modally (on the root controller while the
// dashboard is up, else as the root controller's modal). Wherever this
// library is linked in, it is the client's account confirmation.
class OFInvocation;
class UINavigationController;
class UIViewController;

class OFConfirmAccountPresenter {
public:
    static void install();
    static void present(OFInvocation* onCompletion, bool useModalInDashboard);
    // `screen` as the root of a new stack in a new intro container, presented
    // as above.
    static void presentInNewIntroNavigationController(UIViewController* screen);
    // The stack a chain screen is pushed on now: the client's active one, else
    // the one of the intro container that is up; nullptr without either.
    static UINavigationController* activeStack();
};
