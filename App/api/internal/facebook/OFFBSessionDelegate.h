#pragma once
// What a Facebook Connect session tells about login and logout. Only
// `sessionDidLogin` is required; the others reach a delegate that says it
// implements them.
#include <cstdint>

class OFFBSession;

class OFFBSessionDelegate {
public:
    virtual ~OFFBSessionDelegate() = default;
    virtual void sessionDidLogin(OFFBSession* session, uint64_t uid) = 0;

    virtual bool respondsToSessionDidNotLogin() const { return false; }
    virtual void sessionDidNotLogin(OFFBSession*) {}
    virtual bool respondsToSessionWillLogout() const { return false; }
    virtual void sessionWillLogout(OFFBSession*, uint64_t /*uid*/) {}
    virtual bool respondsToSessionDidLogout() const { return false; }
    virtual void sessionDidLogout(OFFBSession*) {}
};
