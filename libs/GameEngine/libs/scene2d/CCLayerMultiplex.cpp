#include "CCLayerMultiplex.h"

#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(CCLayerMultiplex, CCLayer)
NS_IMPLEMENT_CLASS(CCMultiplexLayer, CCLayerMultiplex)

CCLayerMultiplex* CCLayerMultiplex::layerWithLayers(std::initializer_list<CCLayer*> layers) {
    return NSMakeAutoreleased<CCLayerMultiplex>([&](CCLayerMultiplex* m) { return m->initWithLayers(layers); });
}

bool CCLayerMultiplex::initWithLayers(std::initializer_list<CCLayer*> layers) {
    if (!CCLayer::init()) return false;
    layers_.reserve(5);
    // The list ends at the first nil, as the original argument list does.
    for (CCLayer* l : layers) {
        if (!l) break;
        layers_.emplace_back(l);
    }
    NSAssert(!layers_.empty(), "Invalid index in MultiplexLayer switchTo message");
    enabledLayer_ = 0;
    addChild(layers_[0]);
    return true;
}

void CCLayerMultiplex::switchTo(unsigned n) {
    // An emptied slot cannot be shown: the node tree takes no null child.
    NSAssert(n < layers_.size() && layers_[n], "Invalid index in MultiplexLayer switchTo message");
    removeChild(layers_[enabledLayer_], true);
    enabledLayer_ = n;
    addChild(layers_[n]);
}

void CCLayerMultiplex::switchToAndReleaseMe(unsigned n) {
    NSAssert(n < layers_.size() && layers_[n], "Invalid index in MultiplexLayer switchTo message");
    removeChild(layers_[enabledLayer_], true);
    layers_[enabledLayer_] = nullptr;
    enabledLayer_ = n;
    addChild(layers_[n]);
}
