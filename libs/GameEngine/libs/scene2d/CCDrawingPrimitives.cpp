/*
 * Draws a point or a polygon outline straight from client memory as plain vertices, scaling points
 * to pixels first. Each draw sits between two helpers that switch the frame's texture and colour
 * arrays off and on again, so the current GL colour applies.
 */
#include "CCDrawingPrimitives.h"

#include <type_traits>
#include <vector>

#include "GL/GLES.h"
#include "ccContentScale.h"

// The points go to GL as pairs of floats.
static_assert(sizeof(CGPoint) == 2 * sizeof(GLfloat) && std::is_standard_layout_v<CGPoint>);

namespace {
void beginUntextured() {
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void endUntextured() {
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}
}  // namespace

void ccDrawSinglePoint(CGPoint point) {
    const GLfloat vertex[2] = {point.x * effectiveContentScaleFactor(), point.y * effectiveContentScaleFactor()};
    beginUntextured();
    glVertexPointer(2, GL_FLOAT, 0, vertex);
    glDrawArrays(GL_POINTS, 0, 1);
    endUntextured();
}

void ccDrawPolygonOutline(const CGPoint* points, unsigned numberOfPoints, bool closePolygon) {
    if (!points || numberOfPoints == 0) return;
    // Declared outside the branch because GL reads the copy only at glDrawArrays. At scale 2 the
    // point (10, 5) is drawn at (20, 10).
    std::vector<CGPoint> scaled;
    const CGPoint* vertices = points;
    if (effectiveContentScaleFactor() != 1.0f) {
        scaled.resize(numberOfPoints);
        for (unsigned i = 0; i < numberOfPoints; ++i)
            scaled[i] = CGPointMake(points[i].x * effectiveContentScaleFactor(),
                                    points[i].y * effectiveContentScaleFactor());
        vertices = scaled.data();
    }
    beginUntextured();
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, 0, static_cast<GLsizei>(numberOfPoints));
    endUntextured();
}
