/*
 * Makes an autoreleased container that stretches with its parent and resizes its own subviews
 * along; a null result skips the setup and is returned unchanged.
 */
#include "OFTabBarContainer.h"

NS_IMPLEMENT_CLASS(OFTabBarContainer, UIView)

OFTabBarContainer* OFTabBarContainer::containerWithFrame(CGRect frame) {
    auto* container = NSMakeAutoreleased<OFTabBarContainer>([&](OFTabBarContainer* c) { return c->initWithFrame(frame); });
    if (container) {
        container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        container->setAutoresizesSubviews(true);
    }
    return container;
}
