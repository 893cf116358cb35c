#pragma once
// The director on the device: orientation, content scale, projections and the
// frame body. The four kinds derive from it and only differ in what calls
// drawScene().
//
// Sizes: winSizeInPoints_ is the view's portrait bounds; winSizeInPixels_ is
// that times the ordinary content scale (ccContentScaleFactor) and sets the
// viewport, the orthographic extent and the orientation pivot. winSize() and
// winSizeInPixels() answer the orientation-swapped sizes, the latter times
// effectiveContentScaleFactor(); so on an iPad (pad scale 2, ordinary 1) the
// viewport stays in view points while nodes double their positions.
#include "CCDirector.h"

class CCDirectorIOS : public CCDirector {
    NS_CLASS(CCDirectorIOS, CCDirector)

    static CCDirectorIOS* sharedDirector() { return sharedDirectorOfKind(staticClass()); }

    // Orientation portrait, content scale 1.0, the running thread.
    bool init() override;

    // --- the frame ---
    // Delta time; the scheduler's tick unless paused; clear; the pending scene
    // switch; orientation; the running scene and the notification node; the
    // FPS label; the view's swapBuffers.
    void drawScene() override;

    // --- projection ---
    // 2D: viewport and orthographic extent of the pixel window size, near and
    // far planes -1024 and 1024 times the effective scale. 3D: 60 degrees of
    // view from getZEye() above the centre. Custom: the delegate's
    // updateProjection(). Other values are stored and change nothing else.
    void setProjection(ccProjectionMode projection) override;
    // Takes the view's bounds again (the argument is not used).
    void reshapeProjection(CGSize newWindowSize) override;

    // --- orientation ---
    ccOrientation deviceOrientation() const { return deviceOrientation_; }
    // Unknown values are stored and logged "Director: Unknown device orientation".
    void setDeviceOrientation(ccOrientation orientation);
    // Inside the frame's pushed matrix: rotates the portrait pixels so that the
    // content shows upright in the orientation.
    void applyOrientation();

    CGSize winSize() const override;
    CGSize winSizeInPixels() const override;
    CGPoint convertToGL(CGPoint uiPoint) const override;
    CGPoint convertToUI(CGPoint glPoint) const override;

    // --- view and content scale ---
    void setOpenGLView(EAGLView* view) override;
    // The ordinary scale (the process-wide ccContentScaleFactor).
    float contentScaleFactor() const;
    void setContentScaleFactor(float scale);
    // Gives the view the ordinary scale when it takes one.
    void updateContentScaleFactor();
    // Scale 2.0 (YES) or 1.0 (NO) when the view takes a scale and the screen is
    // 2x; answers whether the asked scale is now in effect.
    bool enableRetinaDisplay(bool enabled);

    // --- scene stack ---
    // Removes the touch delegates, then the base end().
    void end() override;

protected:
    ccOrientation deviceOrientation_ = kCCOrientationPortrait;
};
