#pragma once
// A current GL ES 1.1 context for fuzz targets that upload textures, made once
// and kept for the life of the process. Answers false when none can be had;
// targets then skip their GL part.
#include "GLTestContext.h"

namespace fuzz_gl {

inline bool ensureContext() {
    static GLTestContext* context = new GLTestContext(16, 16);
    return context->ok();
}

}  // namespace fuzz_gl
