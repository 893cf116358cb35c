/*
 * Stores the resource before calling onResourceChanged, so an override can already read
 * resource(). The base version aborts, so every concrete view must override it.
 */
#include "OFResourceViewHelper.h"

#include <cstdlib>

NS_IMPLEMENT_CLASS(OFResourceViewHelper, UIView)

OFResourceViewHelper::~OFResourceViewHelper() = default;

void OFResourceViewHelper::changeResource(NSObject* resource) {
    mResource = resource;
    onResourceChanged(resource);
}

void OFResourceViewHelper::onResourceChanged(NSObject*) {
    NSAssert(false, "Controller '%s' forgot to override '%s'", className().c_str(), "onResourceChanged:");
    std::abort();
}
