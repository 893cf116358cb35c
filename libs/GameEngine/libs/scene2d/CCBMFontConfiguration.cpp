/*
 * Reads a text font description into glyph records, metrics and kerning pairs, and shares the
 * result by file name. loadFontConfiguration looks in a static dictionary first and otherwise has
 * a new configuration parse the file. parseConfigFile splits the text into lines and hands each
 * known kind to its own parser, which picks values by position through Pieces. Lines of an unknown
 * kind are skipped. Glyphs land in a fixed table indexed by character code, while kerning pairs go
 * into a map under a combined key.
 */
#include "CCBMFontConfiguration.h"

#include <filesystem>
#include <vector>

#include "CCConfiguration.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/Ref.h"
#include "Support/CCFileUtils.h"

NS_IMPLEMENT_CLASS(CCBMFontConfiguration, NSObject)

namespace {

// The values of a line: piece k is the text after its k-th "=" (piece 0 is the
// line's prefix). A piece the line does not have reads as "".
class Pieces {
public:
    // Each piece also carries the name of the next attribute: "char id=65 x=1 y=2" splits into
    // "char id", "65 x", "1 y" and "2". Reading a leading integer drops that tail.
    explicit Pieces(const std::string& line) : pieces_(NSStr::componentsSeparatedByString(line, "=")) {}
    // Returns a reference to a member even for a missing piece, so the result stays valid as long
    // as the Pieces object lives. intAt relies on this for short lines.
    const std::string& operator[](size_t k) const { return k < pieces_.size() ? pieces_[k] : empty_; }
    int intAt(size_t k) const { return NSStr::intValue((*this)[k]); }

private:
    std::vector<std::string> pieces_;
    std::string empty_;
};

// With create false the result is null until a first load has made the dictionary, which lets a
// purge avoid creating one just to empty it.
NSMutableDictionary* configurationCache(bool create) {
    static Ref<NSMutableDictionary> cache;
    if (!cache && create) cache = NSMutableDictionary::dictionaryWithCapacity(3);
    return cache.get();
}

}  // namespace

CCBMFontConfiguration* CCBMFontConfiguration::configurationWithFNTFile(const std::string& fntFile) {
    return NSMakeAutoreleased<CCBMFontConfiguration>(
        [&](CCBMFontConfiguration* c) { return c->initWithFNTfile(fntFile); });
}

bool CCBMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    if (!NSObject::init()) return false;
    // Pairs left from an earlier parse would otherwise mix with those of the new file.
    purgeKerningDictionary();
    return parseConfigFile(fntFile);
}

CCBMFontConfiguration::~CCBMFontConfiguration() { purgeKerningDictionary(); }

std::string CCBMFontConfiguration::description() const {
    return NSFormat("<%s = %08X | Kernings:%d | Image = %s>", className(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                    kerningCount(), atlasName_);
}

bool CCBMFontConfiguration::parseConfigFile(const std::string& fntFile) {
    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(fntFile);
    std::string contents;
    if (!NSReadWholeFile(fullPath, contents)) {
        // The error_code overload keeps the check from throwing; its answer only chooses between
        // the "damaged" and "missing" wording.
        std::error_code ec;
        NSLog("scene2d: Error parsing FNTfile: %s",
              "The file " + fullPath +
                  (std::filesystem::is_regular_file(fullPath, ec) ? " is damaged: it cannot be read." : " is missing."));
        return false;
    }
    if (!NSStr::isValidUTF8(contents)) {
        NSLog("scene2d: Error parsing FNTfile: %s", "The file " + fullPath + " is damaged: it is not UTF-8 text.");
        return false;
    }

    size_t start = 0;
    // The bound includes the size itself, so text ending in a newline yields one last empty line,
    // which matches no prefix. Without a final newline, end becomes the size and start moves past
    // it, which ends the loop. An empty file therefore parses successfully and leaves the
    // defaults.
    while (start <= contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        const std::string line = contents.substr(start, end - start);
        start = end + 1;

        // The order of the tests matters: "chars c" must come before "char", or the glyph count
        // line would be parsed as a glyph.
        if (NSStr::hasPrefix(line, "info face")) {
            parseInfoArguments(line);
        } else if (NSStr::hasPrefix(line, "common lineHeight")) {
            parseCommonArguments(line);
        } else if (NSStr::hasPrefix(line, "page id")) {
            parseImageFileName(line, fntFile);
        } else if (NSStr::hasPrefix(line, "chars c")) {
            // The glyph count: records are not preallocated.
        } else if (NSStr::hasPrefix(line, "char")) {
            BMFontDef characterDefinition;
            parseCharacterDefinition(line, &characterDefinition);
            // The code is a valid index here because parseCharacterDefinition has asserted its
            // range. A code defined twice keeps the later record.
            BMFontArray_[characterDefinition.charID] = characterDefinition;
        } else if (NSStr::hasPrefix(line, "kernings count")) {
            parseKerningCapacity(line);
        } else if (NSStr::hasPrefix(line, "kerning first")) {
            parseKerningEntry(line);
        }
    }
    return true;
}

void CCBMFontConfiguration::parseInfoArguments(const std::string& line) {
    // info face="Font" size=16 bold=0 italic=0 charset="" unicode=1 stretchH=100
    // smooth=1 aa=1 padding=T,R,B,L spacing=1,1
    const Pieces pieces(line);
    // The tenth value looks like "1,2,3,4 spacing", so the last item still carries the next
    // attribute's name, which intValue ignores. Items that are absent count as 0.
    const std::vector<std::string> padding = NSStr::componentsSeparatedByString(pieces[10], ",");
    auto value = [&](size_t k) { return k < padding.size() ? NSStr::intValue(padding[k]) : 0; };
    padding_.top = value(0);
    padding_.right = value(1);
    padding_.bottom = value(2);
    padding_.left = value(3);
}

void CCBMFontConfiguration::parseCommonArguments(const std::string& line) {
    // common lineHeight=19 base=15 scaleW=128 scaleH=128 pages=1 packed=0
    const Pieces pieces(line);
    commonHeight_ = static_cast<unsigned>(pieces.intAt(1));
    const int maxTextureSize = CCConfiguration::sharedConfiguration()->maxTextureSize();
    // Values 3 and 4 are scaleW and scaleH, the page size compared with the GL limit; value 5 is
    // the number of pages.
    NSAssert(pieces.intAt(3) <= maxTextureSize, "CCLabelBMFont: page can't be larger than supported");
    NSAssert(pieces.intAt(4) <= maxTextureSize, "CCLabelBMFont: page can't be larger than supported");
    NSAssert(pieces.intAt(5) == 1, "CCBitfontAtlas: only supports 1 page");
}

void CCBMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
    // page id=0 file="name.png"
    const Pieces pieces(line);
    NSAssert(pieces.intAt(1) == 0, "XXX: BitmapFontAtlas only supports 1 page");
    // Splitting the quoted value at its quotes gives an empty piece, the name and another empty
    // piece, so the name is at index 1. A value without quotes has no index 1 and fails the
    // assertion below.
    const std::vector<std::string> quoted = NSStr::componentsSeparatedByString(pieces[2], "\"");
    const bool named = quoted.size() > 1 && !quoted[1].empty();
    NSAssert(named, "BitmapFontAtlas file could not be found");
    // Built from the path as given, not the resolved one: "fonts/a.fnt" with "a.png" gives
    // "fonts/a.png".
    atlasName_ = NSStr::stringByAppendingPathComponent(NSStr::stringByDeletingLastPathComponent(fntFile), quoted[1]);
}

void CCBMFontConfiguration::parseCharacterDefinition(const std::string& line, BMFontDef* characterDefinition) {
    // char id=65 x=1 y=2 width=10 height=12 xoffset=0 yoffset=3 xadvance=11 page=0 chnl=15
    const Pieces pieces(line);
    const std::string& id = pieces[1];
    // Cuts "65 x" at the space to leave "65"; with no space, find returns npos and the whole piece
    // is used.
    const int charID = NSStr::intValue(id.substr(0, id.find(' ')));
    // The unsigned cast turns a negative code into a very large one, so the single upper bound
    // below rejects it as well.
    characterDefinition->charID = static_cast<uint32_t>(charID);
    NSAssert(characterDefinition->charID < kCCBMFontMaxChars, "BitmpaFontAtlas: CharID bigger than supported");
    characterDefinition->rect = CGRectMake(static_cast<float>(pieces.intAt(2)), static_cast<float>(pieces.intAt(3)),
                                           static_cast<float>(pieces.intAt(4)), static_cast<float>(pieces.intAt(5)));
    characterDefinition->xOffset = pieces.intAt(6);
    characterDefinition->yOffset = pieces.intAt(7);
    characterDefinition->xAdvance = pieces.intAt(8);
}

void CCBMFontConfiguration::parseKerningEntry(const std::string& line) {
    // kerning first=121 second=44 amount=-7
    const Pieces pieces(line);
    const auto first = static_cast<uint32_t>(pieces.intAt(1));
    const auto second = static_cast<uint32_t>(pieces.intAt(2));
    // The first code fills the upper 16 bits and the second the lower 16, masked so that it cannot
    // spill into the first. For 121 and 44 the key is 121 * 65536 + 44 = 7929900.
    const auto key = static_cast<int32_t>((first << 16) | (second & 0xFFFF));
    kerningDictionary_[key] = pieces.intAt(3);
}

int CCBMFontConfiguration::kerningAmount(uint32_t first, uint32_t second) const {
    if (kerningDictionary_.empty()) return 0;
    // Must be built exactly as in parseKerningEntry, or stored pairs would not be found. The order
    // of the codes counts: (121, 44) and (44, 121) are different pairs.
    const auto key = static_cast<int32_t>((first << 16) | (second & 0xFFFF));
    auto it = kerningDictionary_.find(key);
    return it == kerningDictionary_.end() ? 0 : it->second;
}

// --- the shared configurations ---------------------------------------------------------------

CCBMFontConfiguration* loadFontConfiguration(const std::string& fntFile) {
    NSMutableDictionary* cache = configurationCache(true);
    if (auto* cached = static_cast<CCBMFontConfiguration*>(cache->objectForKey(fntFile))) return cached;
    CCBMFontConfiguration* configuration = CCBMFontConfiguration::configurationWithFNTFile(fntFile);
    // Only a successful load is stored, so a file that failed is tried again on the next call.
    if (configuration) cache->setObject(configuration, fntFile);
    return configuration;
}

void purgeFontConfigurations() {
    if (NSMutableDictionary* cache = configurationCache(false)) cache->removeAllObjects();
}
