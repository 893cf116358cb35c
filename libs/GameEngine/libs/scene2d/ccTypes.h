#pragma once
// Plain value records shared by the 2D engine: colours, vertices, texture
// coordinates, quads, blend functions, texture parameters and grid sizes.
// The layouts are those the GL client arrays read, so no field may be added
// or reordered.
#include <GLES/gl.h>

#include <cstdint>

#include "Foundation/CGGeometry.h"

// --- colours -------------------------------------------------------------------
struct ccColor3B {
    GLubyte r = 0, g = 0, b = 0;
    bool operator==(const ccColor3B&) const = default;
};
inline ccColor3B ccc3(GLubyte r, GLubyte g, GLubyte b) { return {r, g, b}; }

inline constexpr ccColor3B ccWHITE{255, 255, 255};
inline constexpr ccColor3B ccYELLOW{255, 255, 0};
inline constexpr ccColor3B ccBLUE{0, 0, 255};
inline constexpr ccColor3B ccGREEN{0, 255, 0};
inline constexpr ccColor3B ccRED{255, 0, 0};
inline constexpr ccColor3B ccMAGENTA{255, 0, 255};
inline constexpr ccColor3B ccBLACK{0, 0, 0};
inline constexpr ccColor3B ccORANGE{255, 127, 0};
inline constexpr ccColor3B ccGRAY{166, 166, 166};

struct ccColor4B {
    GLubyte r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ccColor4B&) const = default;
};
inline ccColor4B ccc4(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { return {r, g, b, a}; }

struct ccColor4F {
    GLfloat r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ccColor4F&) const = default;
};
inline ccColor4F ccc4FFromccc3B(ccColor3B c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f}; }
inline ccColor4F ccc4FFromccc4B(ccColor4B c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

// --- vertices and texture coordinates -------------------------------------------
struct ccVertex2F {
    GLfloat x = 0, y = 0;
    bool operator==(const ccVertex2F&) const = default;
};
struct ccVertex3F {
    GLfloat x = 0, y = 0, z = 0;
    bool operator==(const ccVertex3F&) const = default;
};
struct ccTex2F {
    GLfloat u = 0, v = 0;
    bool operator==(const ccTex2F&) const = default;
};

// A point-sprite particle: position, colour, size in pixels (16 bytes).
struct ccPointSprite {
    ccVertex2F pos;
    ccColor4B color;
    GLfloat size = 0;
};

// A grid tile: corners bottom-left, bottom-right, top-left, top-right.
struct ccQuad3 {
    ccVertex3F bl, br, tl, tr;
};

// A 2D vertex with colour and texture coordinate (20 bytes).
struct ccV2F_C4B_T2F {
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};
// Corners bottom-left, bottom-right, top-left, top-right.
struct ccV2F_C4B_T2F_Quad {
    ccV2F_C4B_T2F bl, br, tl, tr;
};

// A 3D vertex with colour and texture coordinate (24 bytes: position at 0,
// colour at 12, texture coordinate at 16).
struct ccV3F_C4B_T2F {
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};
// Corners top-left, bottom-left, top-right, bottom-right (96 bytes).
struct ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl, bl, tr, br;
};

static_assert(sizeof(ccPointSprite) == 16);
static_assert(sizeof(ccV2F_C4B_T2F) == 20);
static_assert(sizeof(ccV3F_C4B_T2F) == 24);
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96);
static_assert(sizeof(ccQuad3) == 48);

// --- GL state records -------------------------------------------------------------
struct ccBlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    bool operator==(const ccBlendFunc&) const = default;
};

// Minification filter, magnification filter, wrap S, wrap T.
struct ccTexParams {
    GLuint minFilter = GL_LINEAR;
    GLuint magFilter = GL_LINEAR;
    GLuint wrapS = GL_CLAMP_TO_EDGE;
    GLuint wrapT = GL_CLAMP_TO_EDGE;
};

// A grid of cells: x across, y up.
struct ccGridSize {
    int32_t x = 0, y = 0;
    bool operator==(const ccGridSize&) const = default;
};
inline ccGridSize ccg(int32_t x, int32_t y) { return {x, y}; }
