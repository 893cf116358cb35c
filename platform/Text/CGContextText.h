#pragma once
// Glyph drawing into bitmap contexts: the font and size in the context's
// state, a text matrix, and glyphs shown at a point as anti-aliased coverage
// composited with the fill colour (and cast as the context's shadow).
//
// A glyph is placed by the text matrix (text space to user space) and the
// CTM; both must keep axes apart (scales, flips and translations), which is
// all the text code here uses. A flipped context with the text matrix
// (1, 0, 0, -1) draws upright text.
#include <cstddef>

#include "CoreGraphics/CGBitmapContext.h"
#include "Text/CGFont.h"

enum CGTextDrawingMode { kCGTextFill = 0, kCGTextInvisible = 3 };

void CGContextSetFont(CGContextRef context, CGFontRef font);
void CGContextSetFontSize(CGContextRef context, float size);
void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform t);
// Fill and invisible; other modes draw as fill.
void CGContextSetTextDrawingMode(CGContextRef context, CGTextDrawingMode mode);

// The glyphs from (x, y) in user space, each advanced by its font advance.
void CGContextShowGlyphsAtPoint(CGContextRef context, float x, float y, const CGGlyph* glyphs, size_t count);
// The same with the advances given, in text space units (points).
void CGContextShowGlyphsWithAdvances(CGContextRef context, float x, float y, const CGGlyph* glyphs,
                                     const float* advances, size_t count);
