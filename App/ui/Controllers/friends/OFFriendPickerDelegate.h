#pragma once
// Told which followed player was picked in the friend picker. A delegate is
// an object the picker retains (it must also derive from NSObject); when it
// is a screen, the large-screen picker points at its right bar button.
// Cancelling is optional: a delegate that wants to hear of it says so
// through respondsToPickerCancelled.
class OFUser;

class OFFriendPickerDelegate {
public:
    virtual ~OFFriendPickerDelegate() = default;
    virtual void pickerFinishedWithSelectedUser(OFUser* user) = 0;
    virtual bool respondsToPickerCancelled() const { return false; }
    virtual void pickerCancelled() {}
};
