#pragma once
// A node's look-at camera. Eye and centre are stored in pixels (the setters
// multiply by the effective content scale, the getters divide by it); the up
// vector is stored as given. Moving the camera makes it dirty, and only a
// dirty camera changes the GL matrix in locate().
#include "Foundation/NSObject.h"

class CCCamera : public NSObject {
    NS_CLASS(CCCamera, NSObject)

    // The camera's own eye distance: FLT_EPSILON.
    static float getZEye();

    // restore().
    bool init() override;
    // "<CCCamera = ADDRESS | center = (x,y,z)>" with the stored (pixel) centre.
    std::string description() const override;

    // Eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0), not dirty.
    void restore();
    // Multiplies the current GL matrix by the look-at of the stored values, when dirty.
    void locate();

    // In points; stored times the effective content scale. Dirty afterwards.
    void setEyeX(float eyeX, float eyeY, float eyeZ);
    void setCenterX(float centerX, float centerY, float centerZ);
    // Stored as given. Dirty afterwards.
    void setUpX(float upX, float upY, float upZ);

    // In points (stored values divided by the effective content scale).
    void eyeX(float* x, float* y, float* z) const;
    void centerX(float* x, float* y, float* z) const;
    void upX(float* x, float* y, float* z) const;

    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

private:
    float eyeX_ = 0, eyeY_ = 0, eyeZ_ = 0;
    float centerX_ = 0, centerY_ = 0, centerZ_ = 0;
    float upX_ = 0, upY_ = 0, upZ_ = 0;
    bool dirty_ = false;
};
