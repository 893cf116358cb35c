/*
 * Turns the text of a ".fnt" file into an FntFile that tests can compare with what they expect.
 * parseFnt cuts the text into lines, cuts each line at its "=" signs and picks values by piece
 * number, so a moved field gives a wrong value, not an error. Nothing here reports failure:
 * missing numbers become zero, and the counters and flags let a test notice what was absent or
 * repeated.
 */
#pragma once
// A ".fnt" reader that reads lines the way the engine does: matched by prefix in a
// fixed order, split at every "=", values taken by position with intValue rules.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct FntChar {
    int id = 0, x = 0, y = 0, width = 0, height = 0, xOffset = 0, yOffset = 0, xAdvance = 0;
};

struct FntFile {
    int paddingTop = 0, paddingRight = 0, paddingBottom = 0, paddingLeft = 0;
    int lineHeight = 0, pageWidth = 0, pageHeight = 0, pages = 0;
    int pageId = -1;
    std::string pageFile;
    std::map<int, FntChar> chars;         // a later line for a code replaces an earlier one
    std::map<std::pair<int, int>, int> kernings;
    // charLines also counts repeated codes, so a value above chars.size() means a code was listed
    // twice. A declared count of -1 means no such line was read.
    int charLines = 0, declaredChars = -1, kerningLines = 0, declaredKernings = -1;
    bool sawInfo = false, sawCommon = false;
};

// Leading blanks, optional sign, digits; whatever follows is ignored.
inline int fntIntValue(const std::string& piece) {
    // Text without digits gives 0, and "-3 yoffset" gives -3.
    size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
    long long value = 0;
    while (i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])) && value < 1000000000)
        value = value * 10 + (piece[i++] - '0');
    return static_cast<int>(negative ? -value : value);
}

// Empty pieces are kept so later positions stay in step: "a==b" cut at "=" gives "a", "" and "b".
// Empty text gives one empty piece.
inline std::vector<std::string> fntSplit(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

inline bool fntStarts(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

inline FntFile parseFnt(const std::string& text) {
    FntFile f;
    for (const std::string& line : fntSplit(text, '\n')) {
        std::vector<std::string> p = fntSplit(line, '=');
        // A position past the end yields an empty string, which fntIntValue reads as 0.
        auto piece = [&](size_t i) { return i < p.size() ? p[i] : std::string(); };
        if (fntStarts(line, "info face")) {
            f.sawInfo = true;
            std::vector<std::string> pad = fntSplit(piece(10), ',');
            // Padding values left out become empty strings and so 0, and the four reads below stay
            // in range.
            pad.resize(4);
            f.paddingTop = fntIntValue(pad[0]);
            f.paddingRight = fntIntValue(pad[1]);
            f.paddingBottom = fntIntValue(pad[2]);
            f.paddingLeft = fntIntValue(pad[3]);
        } else if (fntStarts(line, "common lineHeight")) {
            f.sawCommon = true;
            f.lineHeight = fntIntValue(piece(1));
            f.pageWidth = fntIntValue(piece(3));
            f.pageHeight = fntIntValue(piece(4));
            f.pages = fntIntValue(piece(5));
        } else if (fntStarts(line, "page id")) {
            f.pageId = fntIntValue(piece(1));
            std::vector<std::string> quoted = fntSplit(piece(2), '"');
            if (quoted.size() > 1) f.pageFile = quoted[1];
        } else if (fntStarts(line, "chars c")) {
            // This branch has to come before the "char" one, since a "chars count" line also
            // starts with "char" and would be stored as a character.
            f.declaredChars = fntIntValue(piece(1));  // the engine ignores it; checked for consistency
        } else if (fntStarts(line, "char")) {
            FntChar c;
            c.id = fntIntValue(piece(1).substr(0, piece(1).find(' ')));
            c.x = fntIntValue(piece(2));
            c.y = fntIntValue(piece(3));
            c.width = fntIntValue(piece(4));
            c.height = fntIntValue(piece(5));
            c.xOffset = fntIntValue(piece(6));
            c.yOffset = fntIntValue(piece(7));
            c.xAdvance = fntIntValue(piece(8));
            f.chars[c.id] = c;
            ++f.charLines;
        } else if (fntStarts(line, "kernings count")) {
            f.declaredKernings = fntIntValue(piece(1));
        } else if (fntStarts(line, "kerning first")) {
            // "kerning first=65 second=66 amount=-2" splits into "kerning first", "65 second", "66
            // amount" and "-2", so {65, 66} maps to -2.
            f.kernings[{fntIntValue(piece(1)), fntIntValue(piece(2))}] = fntIntValue(piece(3));
            ++f.kerningLines;
        }
    }
    return f;
}

// Gives an empty string when the file cannot be opened. Binary mode keeps the bytes unchanged,
// which matters for the PNG test that also reads through it.
inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
