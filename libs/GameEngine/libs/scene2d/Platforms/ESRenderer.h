#pragma once
// What the GL view asks of its renderer: the context and the framebuffer
// objects it draws into, and their resizing when the view is laid out.
#include "Foundation/CGGeometry.h"
#include "GL/GLES.h"

class CAEAGLLayer;
class EAGLContext;
class EAGLSharegroup;

class ESRenderer {
public:
    virtual ~ESRenderer() = default;

    virtual bool initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, EAGLSharegroup* sharegroup,
                                     bool multiSampling, unsigned numberOfSamples) = 0;
    virtual bool resizeFromLayer(CAEAGLLayer* layer) = 0;

    virtual EAGLContext* context() const = 0;
    virtual CGSize backingSize() const = 0;
    virtual GLuint colorRenderBuffer() const = 0;
    virtual GLuint defaultFrameBuffer() const = 0;
    virtual GLuint msaaFrameBuffer() const = 0;
    virtual GLuint msaaColorBuffer() const = 0;
};
