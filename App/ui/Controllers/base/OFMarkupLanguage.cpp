/*
 * Parses tags in text and either strips them or turns them into attributes. MarkupScanner marks
 * units as removed without moving any, so positions refer to the text as given until the output is
 * built. walkTags goes through the tags from left to right, hands each known one to its caller and
 * then removes its two tokens; unknown tags stay in the text. For attributed text the callback
 * gathers Applications, paint settles which value each position gets, and the units left are
 * copied out together with spans of equal values.
 */
#include "OFMarkupLanguage.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CTParagraphStyle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringUtilities.h"
#include "OFColorMarkupAttribute.h"
#include "OFFontMarkupAttribute.h"
#include "OFLinkLabel.h"
#include "OFLogging.h"
#include "OFMarkupTagInfo.h"
#include "OFUnderlineMarkupAttribute.h"
#include "UIKit/UIColor.h"
#include "ZMutableAttributedString.h"

namespace {

// Entered in nextGt where no closing bracket follows.
constexpr size_t kNone = static_cast<size_t>(-1);

// The text being parsed, with the units the parse has removed marked rather
// than erased, so that nothing moves: positions here are those of the text
// as given. Finding the next unit still there, counting the units before a
// position and finding a closing token each take (nearly) constant or
// logarithmic time.
class MarkupScanner {
public:
    struct Tag {
        size_t lt = 0, gt = 0;                  // "<" and ">" of the opening token
        size_t closeStart = 0, closeEnd = 0;    // the closing token
        std::u16string name;
        std::optional<std::u16string> param;
    };

    // Starts with every unit present. The scanner keeps a reference to the text and views into its
    // units, so the text must outlive it unchanged.
    explicit MarkupScanner(const OFMarkupText& text) : text_(text), n_(text.length()) {
        next_.resize(n_ + 1);
        for (size_t i = 0; i <= n_; ++i) next_[i] = i;
        fenwick_.assign(n_ + 1, 0);
        // Builds the counting tree in linear time: each node starts at 1 and passes its sum to its
        // parent, i plus its lowest set bit. Node 6 covers the 5th and 6th units, holds 2 and adds
        // that to node 8.
        for (size_t i = 1; i <= n_; ++i) {
            fenwick_[i] += 1;
            const size_t parent = i + (i & (~i + 1));
            if (parent <= n_) fenwick_[parent] += fenwick_[i];
        }
        indexClosingTokens();
    }

    size_t size() const { return n_; }

    // The first unit at or after i still in the text; size() when none.
    size_t alive(size_t i) {
        // The first loop follows the links to a unit still present; the second points every unit
        // passed straight at it, which keeps later look-ups short. Entry n_ links to itself and
        // ends the chain.
        size_t root = std::min(i, n_);
        while (next_[root] != root) root = next_[root];
        while (i < n_ && next_[i] != root) {
            const size_t up = next_[i];
            next_[i] = root;
            i = up;
        }
        return root;
    }

    // Removes the units in [from, to) (those still there).
    void remove(size_t from, size_t to) {
        for (size_t i = alive(from); i < to; i = alive(i + 1)) {
            // Linking a unit to its right neighbour takes it out. The tree counts from 1, so unit
            // i comes off node i + 1 and the nodes above it. Stepping with alive keeps a unit from
            // being subtracted twice.
            next_[i] = i + 1;
            for (size_t k = i + 1; k <= n_; k += k & (~k + 1)) fenwick_[k] -= 1;
        }
    }

    // How many units before position i are still there.
    size_t countBefore(size_t i) const {
        // Adds up separate stretches by dropping the lowest set bit: for i = 6 it takes node 6
        // (5th and 6th units) and node 4 (1st to 4th).
        size_t sum = 0;
        for (size_t k = std::min(i, n_); k > 0; k -= k & (~k + 1)) sum += fenwick_[k];
        return sum;
    }

    bool isRemoved(size_t i) const { return next_[i] != i; }

    std::u16string currentText() {
        std::u16string out;
        for (size_t i = alive(0); i < n_; i = alive(i + 1)) out += text_.units()[i];
        return out;
    }

    // The first complete tag starting at or after `from` whose tokens end by
    // `limit`; false when there is none.
    bool findFirst(size_t from, size_t limit, Tag& tag) {
        limit = std::min(limit, n_);
        size_t u = from;
        for (;;) {
            size_t lt = alive(u);
            while (lt < limit && !isMarkup(lt, u'<')) lt = alive(lt + 1);
            if (lt >= limit) return false;
            tag.lt = lt;
            tag.name.clear();
            tag.param.reset();
            size_t v = alive(lt + 1);
            for (; v < limit && !isMarkup(v, u'>'); v = alive(v + 1)) {
                // The first equals sign ends the name, and later ones belong to the parameter. A
                // sign with nothing after it gives an empty parameter, which differs from none.
                if (!tag.param && isMarkup(v, u'=')) tag.param.emplace();
                else if (tag.param) *tag.param += text_.units()[v];
                else tag.name += text_.units()[v];
            }
            // No bracket closes this token before the limit, so none can close a later one either.
            if (v >= limit) return false;
            tag.gt = v;
            if (findClosing(tag.name, v, limit, tag.closeStart)) {
                // The closing token is the name plus three units: two brackets and a slash.
                tag.closeEnd = tag.closeStart + tag.name.size() + 3;
                return true;
            }
            if (OFLogging::shouldLog(kOFLogRankDiagnostic))
                NSLog("No closing token for %@", NSStr::fromUTF16(currentText()));
            // The unmatched token stays in the text and the search goes on behind it. A stray
            // closing token usually passes this way too, read as a tag whose name starts with a
            // slash.
            u = v + 1;
        }
    }

private:
    // A bracket or equals sign that the text marks as plain is an ordinary character.
    bool isMarkup(size_t i, char16_t c) const { return text_.units()[i] == c && !text_.isPlain(i); }

    struct Occurrences {
        std::vector<size_t> starts;  // ascending
        std::vector<size_t> skip;    // union-find over starts: the next one not known to be gone
    };

    // Every "</NAME>" written in markup, by name.
    void indexClosingTokens() {
        const std::u16string& s = text_.units();
        // Filled from the back, so that the nearest closing bracket at or after any position is
        // known without searching.
        std::vector<size_t> nextGt(n_ + 1, kNone);
        for (size_t i = n_; i-- > 0;) nextGt[i] = s[i] == u'>' ? i : nextGt[i + 1];
        // Running count of plain units; equal counts at both ends of a stretch show that it holds
        // none.
        std::vector<size_t> plainBefore(n_ + 1, 0);
        for (size_t i = 0; i < n_; ++i) plainBefore[i + 1] = plainBefore[i] + (text_.isPlain(i) ? 1 : 0);
        for (size_t i = 0; i + 2 < n_; ++i) {
            if (s[i] != u'<' || s[i + 1] != u'/') continue;
            const size_t gt = nextGt[i + 2];
            // Bounding the name also bounds the unit by unit check in findClosing.
            if (gt == kNone || gt - (i + 2) > OFMarkupLanguage::kMaxTagNameLength) continue;
            if (plainBefore[gt + 1] != plainBefore[i]) continue;
            Occurrences& o = closing_[std::u16string_view(s).substr(i + 2, gt - i - 2)];
            o.skip.push_back(o.starts.size());
            o.starts.push_back(i);
        }
        // The extra entry past the last start links to itself and ends each search.
        for (auto& [name, o] : closing_) o.skip.push_back(o.starts.size());
    }

    // Works as alive does, over the closing tokens of one name.
    static size_t nextOccurrence(Occurrences& o, size_t k) {
        size_t root = k;
        while (o.skip[root] != root) root = o.skip[root];
        while (o.skip[k] != root) {
            const size_t up = o.skip[k];
            o.skip[k] = root;
            k = up;
        }
        return root;
    }

    // Finds the nearest closing token of this name after gt that is still whole. Nesting is not
    // counted: an outer tag takes the first closing token of its name, and an inner tag of the
    // same name takes the next.
    bool findClosing(const std::u16string& name, size_t gt, size_t limit, size_t& start) {
        if (name.size() > OFMarkupLanguage::kMaxTagNameLength) return false;
        auto it = closing_.find(std::u16string_view(name));
        if (it == closing_.end()) return false;
        Occurrences& o = it->second;
        const size_t length = name.size() + 3;
        size_t k = static_cast<size_t>(std::upper_bound(o.starts.begin(), o.starts.end(), gt) - o.starts.begin());
        for (k = nextOccurrence(o, k); k < o.starts.size(); k = nextOccurrence(o, k + 1)) {
            const size_t s = o.starts[k];
            // Starts ascend and the length is fixed for a name, so no later token fits either.
            // This one is not marked as gone, because it may fit a larger limit.
            if (s + length > limit) return false;
            bool whole = true;
            for (size_t i = s; i < s + length && whole; ++i) whole = !isRemoved(i);
            if (whole) {
                start = s;
                return true;
            }
            o.skip[k] = k + 1;  // partly removed: gone for good
        }
        return false;
    }

    const OFMarkupText& text_;
    size_t n_;
    // An entry equals its index while that unit is present and otherwise leads to the right.
    std::vector<size_t> next_;
    // Counting tree of the units present, numbered from 1.
    std::vector<long> fenwick_;
    std::unordered_map<std::u16string_view, Occurrences> closing_;
};

// Keeps a missing parameter apart from an empty one.
std::optional<std::string> toUTF8(const std::optional<std::u16string>& s) {
    if (!s) return std::nullopt;
    return NSStr::fromUTF16(*s);
}

// One tag's look over the text it enclosed, in positions of the text given.
struct Application {
    const OFMarkupAttribute* attribute;
    // Not owned: the values map in attributedStringByParsingMarkup holds the reference and must
    // outlive the list.
    NSObject* value;
    // Half open, from the unit after the opening token up to the closing token.
    size_t from, to;
};

// Walks the tags as both operations do; `known` is told of each tag with a
// known name before its tokens are removed.
template <class Known>
void walkTags(MarkupScanner& scanner, Known&& known) {
    // pos moves past tags with unknown names, while scanFrom saves searching again through a
    // stretch that held no complete tag.
    size_t pos = 0, scanFrom = 0;
    MarkupScanner::Tag tag;
    for (;;) {
        pos = scanner.alive(pos);
        if (pos >= scanner.size()) break;
        if (!scanner.findFirst(std::max(pos, scanFrom), scanner.size(), tag)) break;
        // Up to the tag found there is nothing a later search could find.
        scanFrom = tag.lt;
        const std::string name = NSStr::fromUTF16(tag.name);
        if (const OFMarkupAttribute* attribute = OFMarkupLanguage::markupAttributeNamed(name)) {
            known(attribute, tag);
            // Once both tokens are gone, the next search begins with the enclosed text, so an
            // outer tag is reported before the tags inside it.
            scanner.remove(tag.closeStart, tag.closeEnd);
            scanner.remove(tag.lt, tag.gt + 1);
        } else {
            OFLog(kOFLogRankDiagnostic, "Unknown attribute: %@", name);
            // Only the opening token is stepped over, so known tags inside an unknown one are
            // still handled.
            pos = tag.gt + 1;
        }
    }
}

// Paints each position with the value of the last application covering it.
std::vector<NSObject*> paint(const std::vector<Application>& apps, const OFMarkupAttribute* attribute, size_t n) {
    std::vector<NSObject*> values(n, nullptr);
    std::vector<size_t> next(n + 1);
    for (size_t i = 0; i <= n; ++i) next[i] = i;
    auto find = [&](size_t i) {
        size_t root = i;
        while (next[root] != root) root = next[root];
        while (next[i] != root) {
            const size_t up = next[i];
            next[i] = root;
            i = up;
        }
        return root;
    };
    // Runs from the last tag to the first and fills each position once, so a later or inner tag
    // wins. With 3 to 8 followed by 7 to 13, ends excluded, the second fills 7 to 12 and the first
    // is left with 3 to 6.
    for (auto it = apps.rbegin(); it != apps.rend(); ++it) {
        if (it->attribute != attribute) continue;
        for (size_t i = find(it->from); i < it->to; i = find(i + 1)) {
            values[i] = it->value;
            next[i] = i + 1;
        }
    }
    return values;
}

}  // namespace

// The comparison is exact, case included; nullptr makes walkTags leave the tag in the text.
const OFMarkupAttribute* OFMarkupLanguage::markupAttributeNamed(const std::string& name) {
    for (const OFMarkupAttribute* a : std::initializer_list<const OFMarkupAttribute*>{
             &OFFontMarkupAttribute::shared(), &OFColorMarkupAttribute::shared(),
             &OFUnderlineMarkupAttribute::shared()})
        if (name == a->getAttributeName()) return a;
    return nullptr;
}

OFMarkupTagInfo* OFMarkupLanguage::findFirstMarkupTag(const std::string& text, NSRange range) {
    return findFirstMarkupTag(OFMarkupText(text), range);
}

// Reports the first complete tag whether or not its name is known. Both tokens must lie within the
// range, and positions are UTF-16 units.
OFMarkupTagInfo* OFMarkupLanguage::findFirstMarkupTag(const OFMarkupText& text, NSRange range) {
    MarkupScanner scanner(text);
    if (range.location >= text.length()) return nullptr;
    // The length is cut before the addition so that a huge one cannot wrap round: 10 units and
    // location 3 give min(10, 3 + 10) = 10.
    const size_t limit = std::min(text.length(), range.location + std::min(range.length, text.length()));
    MarkupScanner::Tag tag;
    if (!scanner.findFirst(range.location, limit, tag)) return nullptr;
    OFMarkupTagInfo* info = OFMarkupTagInfo::markupTagInfo();
    info->attributeName = NSStr::fromUTF16(tag.name);
    info->paramValue = toUTF8(tag.param);
    info->rangeOfOpeningTokenLocation = tag.lt;
    info->rangeOfOpeningTokenLength = tag.gt + 1 - tag.lt;
    info->rangeOfClosingTokenLocation = tag.closeStart;
    info->rangeOfClosingTokenLength = tag.closeEnd - tag.closeStart;
    return info;
}

std::string OFMarkupLanguage::removeMarkupFromText(const std::string& text, UIColor** outAltColor,
                                                   size_t* outStart, size_t* outLength) {
    return removeMarkupFromText(OFMarkupText(text), outAltColor, outStart, outLength);
}

std::string OFMarkupLanguage::removeMarkupFromText(const OFMarkupText& text, UIColor** outAltColor,
                                                   size_t* outStart, size_t* outLength) {
    // Cleared first, since the callback reads it to tell whether a colour has been found.
    if (outAltColor) *outAltColor = nullptr;
    MarkupScanner scanner(text);
    const OFMarkupAttribute* color = &OFColorMarkupAttribute::shared();
    walkTags(scanner, [&](const OFMarkupAttribute* attribute, const MarkupScanner::Tag& tag) {
        // A colour tag whose parameter gives no colour leaves *outAltColor null, so the next
        // colour tag is tried and writes the results anew. Without outAltColor, the start and
        // length are not written.
        if (!outAltColor || *outAltColor || attribute != color) return;
        *outAltColor = OFColorMarkupAttribute::colorForParameter(toUTF8(tag.param));
        // The tokens of known tags further left are already removed, so this is the tag's place in
        // the stripped text.
        if (outStart) *outStart = scanner.countBefore(tag.lt);
        if (outLength) *outLength = scanner.countBefore(tag.closeStart) - scanner.countBefore(tag.gt + 1);
    });
    return NSStr::fromUTF16(scanner.currentText());
}

ZMutableAttributedString* OFMarkupLanguage::attributedStringByParsingMarkup(const std::string& text, UILabel* label) {
    return attributedStringByParsingMarkup(OFMarkupText(text), label);
}

ZMutableAttributedString* OFMarkupLanguage::attributedStringByParsingMarkup(const OFMarkupText& text,
                                                                           UILabel* label) {
    NSDictionary* base = label ? OFLinkLabel::NSAttributedStringAttributesFromLabel(label) : NSDictionary::dictionary();
    UIFont* defaultFont = label ? label->font() : nullptr;
    MarkupScanner scanner(text);

    // Equal tags share one value, so that their runs can merge.
    std::map<std::pair<const OFMarkupAttribute*, std::optional<std::string>>, Ref<NSObject>> values;
    std::vector<Application> apps;
    const OFMarkupAttribute* color = &OFColorMarkupAttribute::shared();
    walkTags(scanner, [&](const OFMarkupAttribute* attribute, const MarkupScanner::Tag& tag) {
        auto key = std::make_pair(attribute, toUTF8(tag.param));
        auto it = values.find(key);
        // A null answer is stored too, so a parameter without a value is worked out once; a colour
        // that failed before is logged here on each repeat.
        if (it == values.end()) {
            it = values.emplace(key, attribute->valueForParameter(key.second, defaultFont)).first;
        } else if (!it->second && attribute == color) {
            OFLog(kOFLogRankDiagnostic, "Color not correct format: %@", key.second ? key.second->c_str() : nullptr);
        }
        // A tag with nothing between its tokens has nothing to paint.
        if (it->second && tag.gt + 1 < tag.closeStart)
            apps.push_back(Application{attribute, it->second.get(), tag.gt + 1, tag.closeStart});
    });

    const size_t n = scanner.size();
    const OFMarkupAttribute* kinds[] = {&OFFontMarkupAttribute::shared(), color,
                                        &OFUnderlineMarkupAttribute::shared()};
    std::vector<NSObject*> painted[3];
    // One table per kind, so a font, a colour and an underline can share a character without
    // displacing each other. The tables, kinds and Span::v must keep the same order.
    for (int k = 0; k < 3; ++k) painted[k] = paint(apps, kinds[k], n);

    std::u16string out;
    struct Span {
        // A position in the output, not in the text given.
        size_t start;
        NSObject* v[3];
    };
    std::vector<Span> spans;
    for (size_t i = scanner.alive(0); i < n; i = scanner.alive(i + 1)) {
        NSObject* v[3] = {painted[0][i], painted[1][i], painted[2][i]};
        // A span begins wherever one of the three values changes. If units 0 and 1 are bare and a
        // removed token puts the first coloured unit at 5, the spans start at 0 and 2.
        if (spans.empty() || !std::equal(v, v + 3, spans.back().v)) spans.push_back(Span{out.size(), {v[0], v[1], v[2]}});
        out += text.units()[i];
    }
    auto* result = NSMakeAutoreleased<ZMutableAttributedString>(
        [&](ZMutableAttributedString* s) { return s->initWithUnits(out, base); });
    for (size_t s = 0; s < spans.size(); ++s) {
        // A stretch without values keeps the base attributes the string was made with.
        if (!spans[s].v[0] && !spans[s].v[1] && !spans[s].v[2]) continue;
        // A span ends where the next begins, and the last one at the end of the output.
        const size_t end = s + 1 < spans.size() ? spans[s + 1].start : out.size();
        NSMutableDictionary* over = NSMutableDictionary::dictionary();
        for (int k = 0; k < 3; ++k)
            if (spans[s].v[k]) over->setObject(spans[s].v[k], kinds[k]->attributeKey());
        result->addAttributes(over, NSMakeRange(spans[s].start, end - spans[s].start));
    }
    return result;
}
