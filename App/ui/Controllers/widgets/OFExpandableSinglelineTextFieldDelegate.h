#pragma once
// Told whenever an expandable field has measured its text (after typing or
// setText), whether or not its height changed.
class OFExpandableSinglelineTextField;

class OFExpandableSinglelineTextFieldDelegate {
public:
    virtual ~OFExpandableSinglelineTextFieldDelegate() = default;
    virtual void multilineTextFieldDidResize(OFExpandableSinglelineTextField* field) = 0;
};
