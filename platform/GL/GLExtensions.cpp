/*
 * Keeps the driver's extension string and, from it, fills the global pointers that the gl...OES,
 * EXT and APPLE names expand to. The order matters: a context is current, GLSetExtensionString
 * stores the string, and then GLLoadExtensionEntryPoints looks up the functions. Loading before
 * the string is stored finds no extension, leaves the pointers null and answers false. Later
 * GLHasExtension queries search the same stored string, without asking the driver again.
 */
#include "GL/GLES.h"

#include <SDL2/SDL.h>

#include <mutex>
#include <sstream>

// Null until GLLoadExtensionEntryPoints runs, so calling one of the gl names before that jumps
// through a null pointer.
PFNGLISRENDERBUFFEROESPROC birdGlIsRenderbufferOES = nullptr;
PFNGLBINDRENDERBUFFEROESPROC birdGlBindRenderbufferOES = nullptr;
PFNGLDELETERENDERBUFFERSOESPROC birdGlDeleteRenderbuffersOES = nullptr;
PFNGLGENRENDERBUFFERSOESPROC birdGlGenRenderbuffersOES = nullptr;
PFNGLRENDERBUFFERSTORAGEOESPROC birdGlRenderbufferStorageOES = nullptr;
PFNGLGETRENDERBUFFERPARAMETERIVOESPROC birdGlGetRenderbufferParameterivOES = nullptr;
PFNGLISFRAMEBUFFEROESPROC birdGlIsFramebufferOES = nullptr;
PFNGLBINDFRAMEBUFFEROESPROC birdGlBindFramebufferOES = nullptr;
PFNGLDELETEFRAMEBUFFERSOESPROC birdGlDeleteFramebuffersOES = nullptr;
PFNGLGENFRAMEBUFFERSOESPROC birdGlGenFramebuffersOES = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSOESPROC birdGlCheckFramebufferStatusOES = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFEROESPROC birdGlFramebufferRenderbufferOES = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DOESPROC birdGlFramebufferTexture2DOES = nullptr;
PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC birdGlGetFramebufferAttachmentParameterivOES = nullptr;
PFNGLGENERATEMIPMAPOESPROC birdGlGenerateMipmapOES = nullptr;
PFNGLDISCARDFRAMEBUFFEREXTPROC birdGlDiscardFramebufferEXT = nullptr;
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC birdGlRenderbufferStorageMultisampleAPPLE = nullptr;
PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC birdGlResolveMultisampleFramebufferAPPLE = nullptr;
PFNGLMAPBUFFEROESPROC birdGlMapBufferOES = nullptr;
PFNGLUNMAPBUFFEROESPROC birdGlUnmapBufferOES = nullptr;

namespace {
// Guards g_extensions, not the pointers above. It isn't recursive, so GLLoadExtensionEntryPoints
// calls GLHasExtension without holding it.
std::mutex g_lock;
std::string g_extensions;

// P is deduced from the pointer passed in, so the untyped address SDL returns is cast to that
// entry point's own signature.
template <class P>
void resolve(P& ptr, const char* name) {
    ptr = reinterpret_cast<P>(SDL_GL_GetProcAddress(name));
}

// Only entry points of extensions the driver names are kept: some drivers hand
// out a stub for any name they are asked about.
template <class P>
void resolveIf(bool present, P& ptr, const char* name) {
    // The null branch also clears a pointer left from an earlier load, in case the new context's
    // driver lacks the extension.
    if (present) resolve(ptr, name);
    else ptr = nullptr;
}
}  // namespace

bool GLLoadExtensionEntryPoints() {
    bool fbo = GLHasExtension("GL_OES_framebuffer_object");
    resolveIf(fbo, birdGlIsRenderbufferOES, "glIsRenderbufferOES");
    resolveIf(fbo, birdGlBindRenderbufferOES, "glBindRenderbufferOES");
    resolveIf(fbo, birdGlDeleteRenderbuffersOES, "glDeleteRenderbuffersOES");
    resolveIf(fbo, birdGlGenRenderbuffersOES, "glGenRenderbuffersOES");
    resolveIf(fbo, birdGlRenderbufferStorageOES, "glRenderbufferStorageOES");
    resolveIf(fbo, birdGlGetRenderbufferParameterivOES, "glGetRenderbufferParameterivOES");
    resolveIf(fbo, birdGlIsFramebufferOES, "glIsFramebufferOES");
    resolveIf(fbo, birdGlBindFramebufferOES, "glBindFramebufferOES");
    resolveIf(fbo, birdGlDeleteFramebuffersOES, "glDeleteFramebuffersOES");
    resolveIf(fbo, birdGlGenFramebuffersOES, "glGenFramebuffersOES");
    resolveIf(fbo, birdGlCheckFramebufferStatusOES, "glCheckFramebufferStatusOES");
    resolveIf(fbo, birdGlFramebufferRenderbufferOES, "glFramebufferRenderbufferOES");
    resolveIf(fbo, birdGlFramebufferTexture2DOES, "glFramebufferTexture2DOES");
    resolveIf(fbo, birdGlGetFramebufferAttachmentParameterivOES, "glGetFramebufferAttachmentParameterivOES");
    resolveIf(fbo, birdGlGenerateMipmapOES, "glGenerateMipmapOES");
    resolveIf(GLHasExtension("GL_EXT_discard_framebuffer"), birdGlDiscardFramebufferEXT, "glDiscardFramebufferEXT");
    bool msaa = GLHasExtension("GL_APPLE_framebuffer_multisample");
    resolveIf(msaa, birdGlRenderbufferStorageMultisampleAPPLE, "glRenderbufferStorageMultisampleAPPLE");
    resolveIf(msaa, birdGlResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    bool map = GLHasExtension("GL_OES_mapbuffer");
    resolveIf(map, birdGlMapBufferOES, "glMapBufferOES");
    resolveIf(map, birdGlUnmapBufferOES, "glUnmapBufferOES");
    // Framebuffer-object pointers decide the answer. The mipmap, discard, multisample and
    // buffer-mapping ones are left out, so true doesn't promise them and their users have to check
    // first.
    return birdGlIsRenderbufferOES && birdGlBindRenderbufferOES && birdGlDeleteRenderbuffersOES &&
           birdGlGenRenderbuffersOES && birdGlRenderbufferStorageOES && birdGlGetRenderbufferParameterivOES &&
           birdGlIsFramebufferOES && birdGlBindFramebufferOES && birdGlDeleteFramebuffersOES &&
           birdGlGenFramebuffersOES && birdGlCheckFramebufferStatusOES && birdGlFramebufferRenderbufferOES &&
           birdGlFramebufferTexture2DOES && birdGlGetFramebufferAttachmentParameterivOES;
}

bool GLHasExtension(const std::string& name) {
    if (name.empty()) return false;
    std::lock_guard g(g_lock);
    // Compares whole space-separated words, because a substring search would be fooled by longer
    // names: a string holding just GL_EXT_texture3D must not answer true for GL_EXT_texture.
    std::istringstream words(g_extensions);
    std::string word;
    while (words >> word)
        if (word == name) return true;
    return false;
}

std::string GLExtensionString() {
    // The copy is made under the lock, so the caller's string stays valid if another one is stored
    // later.
    std::lock_guard g(g_lock);
    return g_extensions;
}

// Replaces the whole string. Pointers already resolved don't change until
// GLLoadExtensionEntryPoints runs again.
void GLSetExtensionString(const std::string& extensions) {
    std::lock_guard g(g_lock);
    g_extensions = extensions;
}
