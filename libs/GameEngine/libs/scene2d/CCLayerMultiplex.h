#pragma once
// Holds several layers and shows exactly one of them as its child.
#include <initializer_list>
#include <vector>

#include "CCLayer.h"
#include "Foundation/Ref.h"

class CCLayerMultiplex : public CCLayer {
    NS_CLASS(CCLayerMultiplex, CCLayer)

    static CCLayerMultiplex* layerWithLayers(std::initializer_list<CCLayer*> layers);
    // Shows the first layer.
    virtual bool initWithLayers(std::initializer_list<CCLayer*> layers);

    // Asserts "Invalid index in MultiplexLayer switchTo message" for n beyond
    // the layers, and for a slot emptied by switchToAndReleaseMe.
    void switchTo(unsigned n);
    // The same, and the shown layer's slot is emptied (the layer released).
    void switchToAndReleaseMe(unsigned n);

    unsigned enabledLayer() const { return enabledLayer_; }
    std::size_t layerCount() const { return layers_.size(); }

private:
    unsigned enabledLayer_ = 0;
    std::vector<Ref<CCLayer>> layers_;
};

// The same class under its other name.
class CCMultiplexLayer : public CCLayerMultiplex {
    NS_CLASS(CCMultiplexLayer, CCLayerMultiplex)
};
