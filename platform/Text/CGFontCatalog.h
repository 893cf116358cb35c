#pragma once
// The fonts the system knows by name, in place of the phone's installed
// fonts. A name resolves, in this order, to a font registered under it, to
// the bundle's TrueType file of that name ("NAME.ttf" at the bundle's root or
// in "fonts/"), or through a table of the phone's font names ("Helvetica",
// "Marker Felt", ...) and DejaVu's own names to the DejaVu files Debian
// installs; Helvetica and the system fonts to Liberation Sans first. Loaded fonts are kept for the life of the process.
#include <string>

class CGFont;

class CGFontCatalog {
public:
    // The font for the name (owned by the catalogue), or nullptr.
    static CGFont* fontNamed(const std::string& name);
    // The file the name resolves to, or "" when none.
    static std::string pathForFontName(const std::string& name);
    // Makes `name` resolve to the font file at `path` (replacing any earlier
    // registration); false when the file is not a font.
    static bool registerFontFile(const std::string& name, const std::string& path);

    // The names UIFont's system fonts resolve through.
    static const char* systemFontName() { return "Helvetica"; }
    static const char* boldSystemFontName() { return "Helvetica-Bold"; }
    static const char* italicSystemFontName() { return "Helvetica-Oblique"; }

    // Where the DejaVu files are looked for: $BIRD_FONT_DIR when set, else
    // Debian's folder.
    static std::string systemFontDirectory();
    // Where Liberation Sans, which draws Helvetica and the system fonts, is
    // looked for: $BIRD_LIBERATION_FONT_DIR when set, else Debian's folder.
    static std::string metricCompatibleFontDirectory();
};
