// The markup parser on untrusted text (server texts and templates filled
// with player data). The first byte chooses the diagnostics level and where
// a stretch of plain data sits; the rest is the text. Small inputs are
// checked against a plain rendering of the rules that searches and erases
// as it goes; every input must agree with the markup-removing walk and
// show plain data outside tags as it stands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CTParagraphStyle.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSStringUtilities.h"
#include "OFColorMarkupAttribute.h"
#include "OFLinkLabel.h"
#include "OFLogging.h"
#include "OFMarkupAttribute.h"
#include "OFMarkupLanguage.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

namespace {

// The rules searched and erased literally, with the parser's one limit: a
// closing token counts only where its characters were written side by side.
struct Literal {
    std::u16string s;
    std::vector<size_t> origin;
    std::vector<bool> plain;

    bool markup(size_t i, char16_t c) const { return s[i] == c && !plain[i]; }

    bool closingAt(size_t p, const std::u16string& token) const {
        if (s.compare(p, token.size(), token) != 0) return false;
        for (size_t k = 0; k < token.size(); ++k)
            if (plain[p + k] || origin[p + k] != origin[p] + k) return false;
        return true;
    }

    struct Tag {
        size_t lt, gt, close, closeLength;
        std::u16string name;
        std::optional<std::u16string> param;
    };

    bool findFirst(size_t from, Tag& tag) const {
        const size_t end = s.size();
        for (size_t u = from;;) {
            size_t lt = u;
            while (lt < end && !markup(lt, u'<')) ++lt;
            if (lt >= end) return false;
            size_t gt = lt + 1;
            while (gt < end && !markup(gt, u'>')) ++gt;
            if (gt >= end) return false;
            size_t eq = lt + 1;
            while (eq < gt && !markup(eq, u'=')) ++eq;
            tag = Tag{lt, gt, 0, 0, s.substr(lt + 1, eq - lt - 1), std::nullopt};
            if (eq < gt) tag.param = s.substr(eq + 1, gt - eq - 1);
            if (tag.name.size() <= OFMarkupLanguage::kMaxTagNameLength) {
                const std::u16string token = u"</" + tag.name + u">";
                for (size_t p = gt + 1; p + token.size() <= end; ++p)
                    if (closingAt(p, token)) {
                        tag.close = p;
                        tag.closeLength = token.size();
                        return true;
                    }
            }
            u = gt + 1;
        }
    }

    void erase(size_t at, size_t length) {
        s.erase(at, length);
        origin.erase(origin.begin() + static_cast<ptrdiff_t>(at), origin.begin() + static_cast<ptrdiff_t>(at + length));
        plain.erase(plain.begin() + static_cast<ptrdiff_t>(at), plain.begin() + static_cast<ptrdiff_t>(at + length));
    }
};

Literal literalOf(const OFMarkupText& text) {
    Literal l{text.units(), {}, {}};
    for (size_t i = 0; i < text.length(); ++i) {
        l.origin.push_back(i);
        l.plain.push_back(text.isPlain(i));
    }
    return l;
}

std::optional<std::string> utf8(const std::optional<std::u16string>& s) {
    if (!s) return std::nullopt;
    return NSStr::fromUTF16(*s);
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    NSAutoreleasePool pool;
    OFLogging::setLoggingLevel(data[0] & 1 ? 100 : 0);
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    // A stretch of plain data in the middle, between two markup parts.
    const size_t cut1 = (data[0] >> 1) % (body.size() + 1);
    const size_t cut2 = cut1 + (static_cast<size_t>(data[0] >> 4) * 3) % (body.size() - cut1 + 1);
    OFMarkupText text;
    text.appendMarkup(std::string_view(body).substr(0, cut1))
        .appendPlainText(std::string_view(body).substr(cut1, cut2 - cut1))
        .appendMarkup(std::string_view(body).substr(cut2));

    static OFLinkLabel* label = [] {
        OFLinkLabel* l = NSMake<OFLinkLabel>([](OFLinkLabel* x) { return x->initWithFrame(CGRectMake(0, 0, 100, 20)); });
        l->setFont(UIFont::fontWithName("Helvetica", 12));
        return l;
    }();

    ZMutableAttributedString* parsed = OFMarkupLanguage::attributedStringByParsingMarkup(text, label);
    UIColor* color = nullptr;
    size_t start = 0, length = 0;
    const std::string removed = OFMarkupLanguage::removeMarkupFromText(text, &color, &start, &length);
    check(parsed && parsed->string() == removed);
    check(parsed->length() <= text.length());

    // All plain data: shown as it stands.
    OFMarkupText allPlain;
    allPlain.appendPlainText(body);
    check(OFMarkupLanguage::attributedStringByParsingMarkup(allPlain, label)->units() == allPlain.units());

    if (text.length() > 600) return 0;
    // The literal rules give the same text, looks and first colour.
    Literal lit = literalOf(text);
    Ref<ZMutableAttributedString> expected = Ref<ZMutableAttributedString>::adopt(NSMake<ZMutableAttributedString>(
        [&](ZMutableAttributedString* s) {
            return s->initWithUnits(text.units(), OFLinkLabel::NSAttributedStringAttributesFromLabel(label));
        }));
    UIColor* litColor = nullptr;
    size_t litStart = 0, litLength = 0;
    size_t pos = 0;
    Literal::Tag tag;
    while (pos < lit.s.size() && lit.findFirst(pos, tag)) {
        const std::string name = NSStr::fromUTF16(tag.name);
        const OFMarkupAttribute* attribute = OFMarkupLanguage::markupAttributeNamed(name);
        if (!attribute) {
            pos = tag.gt + 1;
            continue;
        }
        const NSRange inner = NSMakeRange(tag.gt + 1, tag.close - tag.gt - 1);
        attribute->applyAttribute(utf8(tag.param), inner, expected, label->font());
        if (!litColor && attribute == &OFColorMarkupAttribute::shared()) {
            litColor = OFColorMarkupAttribute::colorForParameter(utf8(tag.param));
            litStart = tag.lt;
            litLength = inner.length;
        }
        expected->deleteCharactersInRange(NSMakeRange(tag.close, tag.closeLength));
        lit.erase(tag.close, tag.closeLength);
        expected->deleteCharactersInRange(NSMakeRange(tag.lt, tag.gt + 1 - tag.lt));
        lit.erase(tag.lt, tag.gt + 1 - tag.lt);
    }
    check(expected->units() == parsed->units());
    for (size_t i = 0; i < parsed->length(); ++i)
        check(parsed->attributesAtIndex(i, nullptr)->isEqual(expected->attributesAtIndex(i, nullptr)));
    check((color == nullptr) == (litColor == nullptr));
    if (color) check(color->isEqual(litColor) && start == litStart && length == litLength);
    return 0;
}
