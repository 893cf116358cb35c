#pragma once
// Lays out a wrapper's content itself when the wrapper's frame changes.
class OFFramedContentWrapperView;

class OFFramedContentWrapperViewDelegate {
public:
    virtual ~OFFramedContentWrapperViewDelegate() = default;
    // True when the delegate placed the wrapped view.
    virtual bool frameWasSet(OFFramedContentWrapperView* wrapper) = 0;
};
