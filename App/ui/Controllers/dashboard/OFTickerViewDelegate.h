#pragma once
// What a ticker view tells its owner; both optional.
class OFTickerViewDelegate {
public:
    virtual ~OFTickerViewDelegate() = default;
    virtual void textFinishedScrolling() {}
    // Answers whether the delegate handles the close button at all.
    virtual bool respondsToXPressed() const { return false; }
    virtual void onXPressed() {}
};
