/*
 * Looks its hook up in one shared table on every call, so a hook that is installed or cleared
 * later takes effect with the next call.
 */
#include "CCNodeServices.h"

CCNodeServices& ccNodeServices() {
    // Built on the first call, so hooks can be installed even during static initialisation.
    static CCNodeServices services;
    return services;
}

CGPoint ccDirectorConvertToGL(CGPoint uiPoint) {
    auto& hook = ccNodeServices().convertToGL;
    return hook ? hook(uiPoint) : CGPointZero;
}

CGPoint ccDirectorConvertToUI(CGPoint glPoint) {
    auto& hook = ccNodeServices().convertToUI;
    return hook ? hook(glPoint) : CGPointZero;
}

CGSize ccDirectorWinSize() {
    auto& hook = ccNodeServices().winSize;
    return hook ? hook() : CGSizeZero;
}

CGPoint ccTouchLocationInView(UITouch* touch) {
    auto& hook = ccNodeServices().touchLocation;
    return (hook && touch) ? hook(touch) : CGPointZero;
}

void ccDirectorRestoreProjection() {
    auto& hook = ccNodeServices().restoreProjection;
    if (hook) hook();
}
