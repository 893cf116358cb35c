#pragma once
// OpenGL ES 1.1 with the extension entry points the engine uses.
//
// The core calls come from libGLESv1_CM. Extension entry points are resolved
// through SDL_GL_GetProcAddress once a context exists (GLLoadExtensionEntryPoints,
// done by the display when it opens) and are called by their usual names:
// glGenFramebuffersOES(1, &fb) goes through the pointer below. An entry point
// the driver lacks stays nullptr; code asks GLHasExtension first.
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <string>

extern PFNGLISRENDERBUFFEROESPROC birdGlIsRenderbufferOES;
extern PFNGLBINDRENDERBUFFEROESPROC birdGlBindRenderbufferOES;
extern PFNGLDELETERENDERBUFFERSOESPROC birdGlDeleteRenderbuffersOES;
extern PFNGLGENRENDERBUFFERSOESPROC birdGlGenRenderbuffersOES;
extern PFNGLRENDERBUFFERSTORAGEOESPROC birdGlRenderbufferStorageOES;
extern PFNGLGETRENDERBUFFERPARAMETERIVOESPROC birdGlGetRenderbufferParameterivOES;
extern PFNGLISFRAMEBUFFEROESPROC birdGlIsFramebufferOES;
extern PFNGLBINDFRAMEBUFFEROESPROC birdGlBindFramebufferOES;
extern PFNGLDELETEFRAMEBUFFERSOESPROC birdGlDeleteFramebuffersOES;
extern PFNGLGENFRAMEBUFFERSOESPROC birdGlGenFramebuffersOES;
extern PFNGLCHECKFRAMEBUFFERSTATUSOESPROC birdGlCheckFramebufferStatusOES;
extern PFNGLFRAMEBUFFERRENDERBUFFEROESPROC birdGlFramebufferRenderbufferOES;
extern PFNGLFRAMEBUFFERTEXTURE2DOESPROC birdGlFramebufferTexture2DOES;
extern PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC birdGlGetFramebufferAttachmentParameterivOES;
extern PFNGLGENERATEMIPMAPOESPROC birdGlGenerateMipmapOES;
extern PFNGLDISCARDFRAMEBUFFEREXTPROC birdGlDiscardFramebufferEXT;
extern PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC birdGlRenderbufferStorageMultisampleAPPLE;
extern PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC birdGlResolveMultisampleFramebufferAPPLE;
extern PFNGLMAPBUFFEROESPROC birdGlMapBufferOES;
extern PFNGLUNMAPBUFFEROESPROC birdGlUnmapBufferOES;

#define glIsRenderbufferOES birdGlIsRenderbufferOES
#define glBindRenderbufferOES birdGlBindRenderbufferOES
#define glDeleteRenderbuffersOES birdGlDeleteRenderbuffersOES
#define glGenRenderbuffersOES birdGlGenRenderbuffersOES
#define glRenderbufferStorageOES birdGlRenderbufferStorageOES
#define glGetRenderbufferParameterivOES birdGlGetRenderbufferParameterivOES
#define glIsFramebufferOES birdGlIsFramebufferOES
#define glBindFramebufferOES birdGlBindFramebufferOES
#define glDeleteFramebuffersOES birdGlDeleteFramebuffersOES
#define glGenFramebuffersOES birdGlGenFramebuffersOES
#define glCheckFramebufferStatusOES birdGlCheckFramebufferStatusOES
#define glFramebufferRenderbufferOES birdGlFramebufferRenderbufferOES
#define glFramebufferTexture2DOES birdGlFramebufferTexture2DOES
#define glGetFramebufferAttachmentParameterivOES birdGlGetFramebufferAttachmentParameterivOES
#define glGenerateMipmapOES birdGlGenerateMipmapOES
#define glDiscardFramebufferEXT birdGlDiscardFramebufferEXT
#define glRenderbufferStorageMultisampleAPPLE birdGlRenderbufferStorageMultisampleAPPLE
#define glResolveMultisampleFramebufferAPPLE birdGlResolveMultisampleFramebufferAPPLE
#define glMapBufferOES birdGlMapBufferOES
#define glUnmapBufferOES birdGlUnmapBufferOES

// Resolves the pointers above from the current context. Answers whether the
// framebuffer-object entry points (which every view needs) all resolved.
bool GLLoadExtensionEntryPoints();

// Whether the driver's extension string names exactly this extension. Answers
// from the string read when the display opened; false before that.
bool GLHasExtension(const std::string& name);
// The whole extension string as the display read it ("" before it opened).
std::string GLExtensionString();
// Called by the display with the string it read from its context.
void GLSetExtensionString(const std::string& extensions);
