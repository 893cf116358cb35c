#pragma once
// Hears which choice of a choice list was taken: its index, or -1 for a tap
// outside the choices.
class OFChoiceListDelegate {
public:
    virtual ~OFChoiceListDelegate() = default;
    virtual void userDidChoiceListWithAnswer(int answer) = 0;
};
