#pragma once
// What the session tells its observers; every method is optional.
class OFSession;
class OFServerException;
class OFUser;

class OFSessionObserver {
public:
    virtual ~OFSessionObserver() = default;
    virtual void sessionDidLoginUser(OFSession*, OFUser* user, OFUser* previousUser) {
        (void)user;
        (void)previousUser;
    }
    virtual void sessionDidLoginOnlyXpUser(OFSession*, OFUser* user) { (void)user; }
    virtual void sessionDidLogoutUser(OFSession*, OFUser* user) { (void)user; }
    // exception may be nullptr.
    virtual void sessionFailureWithException(OFSession*, OFServerException* exception) { (void)exception; }
};
