#pragma once
// An attributed string that can change. Mutations keep the run list's
// invariants and merge neighbouring runs with equal attributes in the
// stretch they touched. Ranges past the text assert
// "NSMaxRange(range) <= [_buffer length]".
#include "ZAttributedString.h"

class ZMutableAttributedString : public ZAttributedString {
    NS_CLASS(ZMutableAttributedString, ZAttributedString)

    // The positions of the runs covering exactly the character range,
    // splitting runs at its ends where needed.
    NSRange rangeOfAttributeRunsForRange(NSRange range);

    void setAttributes(const NSDictionary* attributes, NSRange range);
    void addAttributes(const NSDictionary* attributes, NSRange range);
    void addAttribute(const std::string& name, NSObject* value, NSRange range);
    void removeAttribute(const std::string& name, NSRange range);

    void replaceCharactersInRange(NSRange range, const ZAttributedString* string);
    void replaceCharactersInRange(NSRange range, const std::string& text);
    void insertAttributedString(const ZAttributedString* string, size_t index);
    void appendAttributedString(const ZAttributedString* string);
    void deleteCharactersInRange(NSRange range);
    void setAttributedString(const ZAttributedString* string);

    // Moves each run in the run range by the offset.
    void offsetRunsInRange(NSRange runRange, long offset);
    // Removes each run whose attributes equal its predecessor's, from the run
    // before the range to the run after it.
    void cleanupAttributesInRange(NSRange runRange);

    // An immutable copy.
    NSObject* copyWithZone(void*) const override;

private:
    void checkRange(NSRange range) const;
    size_t runStartingAt(size_t location);
    // Keeps the invariants after an edit: runs at or past the end dropped,
    // one run per index, and a run at 0 always.
    void normalizeRuns(const NSDictionary* fallback);
};
