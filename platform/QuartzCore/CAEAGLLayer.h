#pragma once
// A layer whose contents a GL context draws: the drawable that a context's
// renderbufferStorage takes its size and colour format from.
#include "GL/EAGLDrawable.h"
#include "QuartzCore/CALayer.h"

class CAEAGLLayer : public CALayer, public EAGLDrawable {
    NS_CLASS(CAEAGLLayer, CALayer)

    EAGLDrawableProperties drawableProperties() const override { return properties_; }
    void setDrawableProperties(const EAGLDrawableProperties& properties) { properties_ = properties; }

    int drawablePixelWidth() const override;
    int drawablePixelHeight() const override;

private:
    EAGLDrawableProperties properties_;
};
