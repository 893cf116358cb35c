#pragma once
// What the screen on top of the dashboard's active stack is, asked by
// presence when a post is pushed (the inbox reloads, a conversation shows
// the post itself, elsewhere the unread count is marked, with no dashboard a
// banner shows). The screens live in the screens' library, which links this
// one: a screen class says what it is with one line in its source file,
//
//     OF_DASHBOARD_SCREEN_ROLE(OFConversationController, OFDashboardScreenRole::Conversation);
//
// and its subclasses share the role. Every other screen is Other.
// Main thread (declarations run while the program starts).
class NSClass;
class UIViewController;

enum class OFDashboardScreenRole { None, Other, Inbox, Conversation };

class OFDashboardTopScreen {
public:
    // Always true (so that it can initialise a static).
    static bool declare(NSClass* screenClass, OFDashboardScreenRole role);
    // Other for a screen of no declared class, None for nullptr.
    static OFDashboardScreenRole roleOf(const UIViewController* screen);
    // The active dashboard stack's top screen (nullptr with no dashboard stack).
    static UIViewController* top();
    static OFDashboardScreenRole current() { return roleOf(top()); }
};

#define OF_DASHBOARD_SCREEN_ROLE(Class, Role)                           \
    [[maybe_unused]] static const bool of_dashboard_screen_role_##Class = \
        OFDashboardTopScreen::declare(Class::staticClass(), Role)
