#pragma once
// Measuring and drawing text in custom fonts: plain strings (UTF-8) in one
// ZFont, with the current context's fill colour, and attributed strings
// whose runs carry their own font, colours and underline. Drawing goes into
// the current context (UIGraphicsGetCurrentContext, y down); sizes of the
// size functions are rounded up to whole points, those of the draw
// functions are exact.
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/Ref.h"
#include "Text/TextLayout.h"
#include "ZAttributeRun.h"

class NSArray;
class NSObject;
class ZFont;
class CGFont;

// Attribute names the layout reads: a ZFont, a UIColor, a UIColor and an
// NSNumber. Others are kept but not drawn.
extern const char* const ZFontAttributeName;
extern const char* const ZForegroundColorAttributeName;
extern const char* const ZBackgroundColorAttributeName;
extern const char* const ZUnderlineStyleAttributeName;

using FLRunList = std::vector<Ref<ZAttributeRun>>;

// The run's value for the name, else the default: the system font of 12
// points, black, clear, 0.
NSObject* FLRunAttributesWithDefaults(const ZAttributeRun* run, const std::string& name);
// One run at 0 holding only the font.
FLRunList FLSingleFontRuns(ZFont* font);

// Advances of glyphs in points (the design advances times the font's
// ratio); zeros when the font cannot give them.
void FLAdvancesForGlyphs(ZFont* font, size_t count, const CGGlyph* glyphs, float* advances);

// Lays out (and with `draw`, draws at the origin of the current context)
// UTF-16 text made of the runs in a width × height box; answers the size.
CGSize FLLayoutText(bool draw, std::u16string_view text, const FLRunList& runs, float width, float height,
                    unsigned lineLimit, UILineBreakMode mode, UITextAlignment alignment, bool ignoreColors);
// The same, measuring only, collecting the lines for hit-testing.
CGSize FLLayoutTextLines(std::u16string_view text, const FLRunList& runs, float width, float height,
                         unsigned lineLimit, UILineBreakMode mode, UITextAlignment alignment,
                         std::vector<TextLine>& lines);
CGSize FLDrawTextInContext(CGPoint origin, float width, float height, std::u16string_view text,
                           const FLRunList& runs, UILineBreakMode mode, UITextAlignment alignment,
                           unsigned lineLimit, bool ignoreColors);

// --- plain strings in one font ----------------------------------------------
CGSize sizeWithZFont(std::string_view text, ZFont* font);
CGSize sizeWithZFont(std::string_view text, ZFont* font, CGSize size,
                     UILineBreakMode mode = UILineBreakModeWordWrap, unsigned numberOfLines = 0);
CGSize drawAtPoint(std::string_view text, CGPoint point, ZFont* font);
CGSize drawAtPoint(std::string_view text, CGPoint point, float width, ZFont* font, UILineBreakMode mode);
CGSize drawInRect(std::string_view text, CGRect rect, ZFont* font, UILineBreakMode mode = UILineBreakModeWordWrap,
                  UITextAlignment alignment = UITextAlignmentLeft, unsigned numberOfLines = 0);

// The same with a CGFont and a point size.
CGSize sizeWithCGFont(std::string_view text, CGFont* font, float pointSize);
CGSize sizeWithCGFont(std::string_view text, CGFont* font, float pointSize, CGSize size,
                      UILineBreakMode mode = UILineBreakModeWordWrap);
CGSize drawAtPoint(std::string_view text, CGPoint point, CGFont* font, float pointSize);
CGSize drawInRect(std::string_view text, CGRect rect, CGFont* font, float pointSize,
                  UILineBreakMode mode = UILineBreakModeWordWrap, UITextAlignment alignment = UITextAlignmentLeft);
