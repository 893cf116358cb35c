#pragma once
// Text with attribute dictionaries over ranges of it, kept as a sorted list
// of runs: never empty, the first at index 0, indices strictly increasing,
// run i covering up to the next run's index (the last to the text's end).
// Indices and lengths count UTF-16 units.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSCoder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRange.h"
#include "Foundation/Ref.h"
#include "Text/TextLayout.h"
#include "ZAttributeRun.h"

class ZMutableAttributedString;

// Enumeration options.
constexpr unsigned NSEnumerationReverse = 1u << 1;
constexpr unsigned NSAttributedStringEnumerationLongestEffectiveRangeNotRequired = 1u << 20;

class ZAttributedString : public NSObject, public NSCoding {
    NS_CLASS(ZAttributedString, NSObject)

    using AttributesBlock = std::function<void(NSDictionary* attributes, NSRange range, bool* stop)>;
    using AttributeBlock = std::function<void(NSObject* value, NSRange range, bool* stop)>;

    bool init() override;
    bool initWithString(const std::string& text) { return initWithString(text, nullptr); }
    bool initWithString(const std::string& text, const NSDictionary* attributes);
    bool initWithUnits(std::u16string text, const NSDictionary* attributes);
    // Asserts "attr != nil".
    bool initWithAttributedString(const ZAttributedString* attr);

    size_t length() const { return buffer_.size(); }
    std::string string() const;
    const std::u16string& units() const { return buffer_; }
    // The runs, in order.
    const std::vector<Ref<ZAttributeRun>>& attributes() const { return runs_; }

    // Attributes (immutable copies) and values at an index; `range` (may be
    // nullptr) receives the run's range, or with a limit the longest range
    // of equal attributes inside the limit. An index at or past the end
    // raises NSRangeException "index beyond range of attributed string".
    NSDictionary* attributesAtIndex(size_t index, NSRange* effectiveRange) const;
    NSDictionary* attributesAtIndex(size_t index, NSRange* longestRange, NSRange limit) const;
    NSObject* attribute(const std::string& name, size_t index, NSRange* effectiveRange) const;
    NSObject* attribute(const std::string& name, size_t index, NSRange* longestRange, NSRange limit) const;

    // The position of the last run whose index is at most `index`.
    size_t indexOfEffectiveAttributeRunForIndex(size_t index) const;
    // The primitives the four above use; `name` nullptr for none.
    NSMutableDictionary* attributesAtIndex(size_t index, NSRange* effectiveRange, const std::string* name) const;
    NSMutableDictionary* attributesAtIndex(size_t index, NSRange* longestRange, NSRange limit,
                                           const std::string* name) const;

    // Visits the runs meeting the range (all runs for an empty range at 0).
    void enumerateAttributesInRange(NSRange range, unsigned options, const AttributesBlock& block);
    // Visits stretches with the attribute present: runs of equal values
    // together, or each run alone with the longest-range-not-required option.
    void enumerateAttribute(const std::string& name, NSRange range, unsigned options, const AttributeBlock& block);

    // Autoreleased. A range past the end raises NSRangeException.
    ZMutableAttributedString* attributedSubstringFromRange(NSRange range) const;

    bool isEqualToAttributedString(const ZAttributedString* other) const;
    bool isEqual(const NSObject* other) const override;
    std::string description() const override;
    // Immutable: a copy is the same object.
    NSObject* copyWithZone(void*) const override;
    NSObject* mutableCopyWithZone(void*) const override;

    // --- measuring and drawing (with the runs' own fonts and colours) ---
    // One line, unbounded; rounded up.
    CGSize size() const;
    // In a box; line limit 0 for none; rounded up.
    CGSize sizeConstrainedToSize(CGSize size, UILineBreakMode mode = UILineBreakModeWordWrap,
                                 unsigned numberOfLines = 0) const;
    // Into the current context (y down); exact sizes.
    CGSize drawAtPoint(CGPoint point) const;
    CGSize drawAtPoint(CGPoint point, float width, UILineBreakMode mode) const;
    CGSize drawInRect(CGRect rect, UILineBreakMode mode = UILineBreakModeWordWrap,
                      UITextAlignment alignment = UITextAlignmentLeft, unsigned numberOfLines = 0) const;

    // Keys "buffer" (the text) and "attributes" (the runs).
    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

protected:
    void checkIndex(size_t index) const;
    size_t runEnd(size_t run) const { return run + 1 < runs_.size() ? runs_[run + 1]->index() : buffer_.size(); }

    std::u16string buffer_;
    std::vector<Ref<ZAttributeRun>> runs_;
};

// Whether two attribute values count as equal: the same object, both absent,
// or isEqual.
bool ZAttributeValuesEqual(const NSObject* a, const NSObject* b);
