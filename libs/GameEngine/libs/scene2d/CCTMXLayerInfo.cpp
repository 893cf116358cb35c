/*
 * Creates the dictionary that the parser fills with layer properties.
 */
#include "CCTMXLayerInfo.h"

NS_IMPLEMENT_CLASS(CCTMXLayerInfo, NSObject)

bool CCTMXLayerInfo::init() {
    if (!NSObject::init()) return false;
    properties_ = NSMutableDictionary::dictionaryWithCapacity(5);
    return true;
}
