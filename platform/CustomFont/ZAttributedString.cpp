/*
 * Keeps text as UTF-16 units beside a list of attribute runs. The runs are sorted by start index,
 * the first starts at 0, and a run applies until the next one begins; lookups, enumeration and
 * decoding depend on this. Queries find the run by binary search and then, if asked, widen the
 * result over neighbours with an equal value. Substrings and mutable copies are built through
 * ZMutableAttributedString from deep copies of the runs.
 */
#include "ZAttributedString.h"

#include <algorithm>

#include "Foundation/NSArray.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSStringUtilities.h"
#include "ZMutableAttributedString.h"

NS_IMPLEMENT_CLASS(ZAttributedString, NSObject)

bool ZAttributeValuesEqual(const NSObject* a, const NSObject* b) {
    // Two absent values count as equal, so the range of a missing attribute can also extend over
    // several runs.
    if (a == b) return true;
    if (!a || !b) return false;
    return a->isEqual(b);
}

bool ZAttributedString::init() { return initWithUnits(std::u16string(), nullptr); }

bool ZAttributedString::initWithString(const std::string& text, const NSDictionary* attributes) {
    return initWithUnits(NSStr::toUTF16(text), attributes);
}

// Even empty text gets one run at 0, so code that indexes runs_ need not handle an empty list.
bool ZAttributedString::initWithUnits(std::u16string text, const NSDictionary* attributes) {
    buffer_ = std::move(text);
    runs_.clear();
    runs_.emplace_back(ZAttributeRun::attributeRunWithIndex(0, attributes));
    return true;
}

bool ZAttributedString::initWithAttributedString(const ZAttributedString* attr) {
    NSAssert(attr != nullptr, "Invalid parameter not satisfying: %s", "attr != nil");
    buffer_ = attr->buffer_;
    runs_.clear();
    // Each run is copied, not shared, so changing attributes in one string leaves the other alone.
    // The copy is already owned, hence adopt.
    for (const auto& run : attr->runs_) runs_.push_back(Ref<ZAttributeRun>::adopt(static_cast<ZAttributeRun*>(run->copy())));
    return true;
}

std::string ZAttributedString::string() const { return NSStr::fromUTF16(buffer_); }

void ZAttributedString::checkIndex(size_t index) const {
    // An index equal to the length is refused as well, so on empty text every index raises.
    if (index >= buffer_.size())
        NSException::raise(NSRangeException, "index beyond range of attributed string");
}

// Takes the run before the first one that starts beyond the index. With runs at 0, 5 and 9, index
// 7 finds the run at 9 and steps back to the one at 5. The index is not range-checked here; one
// past the end gives the last run.
size_t ZAttributedString::indexOfEffectiveAttributeRunForIndex(size_t index) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                               [](size_t i, const Ref<ZAttributeRun>& run) { return i < run->index(); });
    return it == runs_.begin() ? 0 : static_cast<size_t>(it - runs_.begin()) - 1;
}

// Returns the run's own dictionary, so a write to it changes the string; the public forms hand out
// copies. The range is that of the stored run alone, even if a neighbour has equal attributes.
NSMutableDictionary* ZAttributedString::attributesAtIndex(size_t index, NSRange* effectiveRange,
                                                          const std::string*) const {
    checkIndex(index);
    const size_t r = indexOfEffectiveAttributeRunForIndex(index);
    if (effectiveRange) *effectiveRange = NSMakeRange(runs_[r]->index(), runEnd(r) - runs_[r]->index());
    return runs_[r]->attributes();
}

// With a name, the range grows over neighbouring runs whose value for it is equal, as far as the
// limit. With 12 units, runs at 0, 4 and 8 in one font, index 5 and limit {2, 8}, it grows to all
// three runs and is clipped to {2, 8}. Without a name, the single run is just clipped.
NSMutableDictionary* ZAttributedString::attributesAtIndex(size_t index, NSRange* longestRange, NSRange limit,
                                                          const std::string* name) const {
    checkIndex(index);
    // Written as a subtraction so that a very large length cannot overflow the sum and slip
    // through.
    if (limit.location > buffer_.size() || limit.length > buffer_.size() - limit.location)
        NSException::raise(NSRangeException, "rangeLimit beyond range of attributed string");
    size_t first = indexOfEffectiveAttributeRunForIndex(index);
    size_t last = first;
    if (name) {
        NSObject* value = runs_[first]->attributes()->objectForKey(*name);
        while (first > 0 && runs_[first]->index() > limit.location &&
               ZAttributeValuesEqual(runs_[first - 1]->attributes()->objectForKey(*name), value))
            --first;
        while (last + 1 < runs_.size() && runs_[last + 1]->index() < NSMaxRange(limit) &&
               ZAttributeValuesEqual(runs_[last + 1]->attributes()->objectForKey(*name), value))
            ++last;
    }
    if (longestRange) {
        const size_t start = std::max(runs_[first]->index(), limit.location);
        // An index outside the limit can put the end before the start; the length then becomes 0
        // and does not wrap.
        const size_t end = std::min(runEnd(last), NSMaxRange(limit));
        *longestRange = NSMakeRange(start, end > start ? end - start : 0);
    }
    // After widening, this may be an earlier run than the one holding the index. Only the value
    // for `name` is sure to match, which is the only one attribute() reads.
    return runs_[first]->attributes();
}

NSDictionary* ZAttributedString::attributesAtIndex(size_t index, NSRange* effectiveRange) const {
    // The nullptr selects the overload that takes a name pointer and returns the live dictionary,
    // which is copied here.
    return NSDictionary::dictionaryWithDictionary(attributesAtIndex(index, effectiveRange, nullptr));
}

NSDictionary* ZAttributedString::attributesAtIndex(size_t index, NSRange* longestRange, NSRange limit) const {
    return NSDictionary::dictionaryWithDictionary(attributesAtIndex(index, longestRange, limit, nullptr));
}

NSObject* ZAttributedString::attribute(const std::string& name, size_t index, NSRange* effectiveRange) const {
    NSAssert(!name.empty(), "Invalid parameter not satisfying: %s", "attributeName != nil");
    return attributesAtIndex(index, effectiveRange, &name)->objectForKey(name);
}

NSObject* ZAttributedString::attribute(const std::string& name, size_t index, NSRange* longestRange,
                                       NSRange limit) const {
    NSAssert(!name.empty(), "Invalid parameter not satisfying: %s", "attributeName != nil");
    return attributesAtIndex(index, longestRange, limit, &name)->objectForKey(name);
}

// The block receives each run's live dictionary with the part of the run inside the range, and may
// edit the text as it goes. An empty range at 0 stands for the whole text; an empty range
// elsewhere does nothing.
void ZAttributedString::enumerateAttributesInRange(NSRange range, unsigned options, const AttributesBlock& block) {
    if (range.location > buffer_.size() || range.length > buffer_.size() - range.location)
        NSException::raise(NSRangeException, "range beyond range of attributed string");
    if (range.length == 0) {
        if (range.location != 0) return;
        range = NSMakeRange(0, buffer_.size());
    }
    Ref<ZAttributedString> keep(this);  // the block may drop the last other reference
    bool stop = false;
    const size_t first = indexOfEffectiveAttributeRunForIndex(range.location);
    if (options & NSEnumerationReverse) {
        // The length is still 0 here only when the text is empty; subtracting 1 would then wrap
        // around.
        const size_t last = range.length ? indexOfEffectiveAttributeRunForIndex(NSMaxRange(range) - 1) : first;
        for (size_t i = last + 1; i-- > first && !stop;) {
            // The block may have removed runs, so an index that was valid at the start is tested
            // again.
            if (i >= runs_.size()) continue;
            const size_t start = std::max(runs_[i]->index(), range.location);
            const size_t end = std::min(runEnd(i), NSMaxRange(range));
            // Holds the dictionary during the call, in case the block removes the run that owns
            // it.
            Ref<NSMutableDictionary> attrs(runs_[i]->attributes());
            block(attrs, NSMakeRange(start, end > start ? end - start : 0), &stop);
        }
        return;
    }
    // Total change in text length made by the block so far, signed because text may shrink. For a
    // range {0, 10}, replacing 3 units by 5 gives a shift of 2, and the walk goes on to 12.
    long shift = 0;
    for (size_t i = first; i < runs_.size() && !stop; ++i) {
        const long end = static_cast<long>(NSMaxRange(range)) + shift;
        if (static_cast<long>(runs_[i]->index()) >= end) break;
        const size_t start = std::max<long>(static_cast<long>(runs_[i]->index()), static_cast<long>(range.location));
        const size_t stopAt = static_cast<size_t>(std::min<long>(static_cast<long>(runEnd(i)), end));
        const size_t before = buffer_.size();
        Ref<NSMutableDictionary> attrs(runs_[i]->attributes());
        block(attrs, NSMakeRange(start, stopAt > start ? stopAt - start : 0), &stop);
        shift += static_cast<long>(buffer_.size()) - static_cast<long>(before);
    }
}

// Unless each run is wanted separately, a value is held back until the next run shows whether it
// continues. Equal neighbours {0, 4} and {4, 3} are then reported once as {0, 7}.
void ZAttributedString::enumerateAttribute(const std::string& name, NSRange range, unsigned options,
                                           const AttributeBlock& block) {
    const bool each = options & NSAttributedStringEnumerationLongestEffectiveRangeNotRequired;
    Ref<NSObject> pending;
    NSRange pendingRange;
    bool stop = false;
    enumerateAttributesInRange(range, options & NSEnumerationReverse, [&](NSDictionary* attrs, NSRange r, bool* s) {
        NSObject* value = attrs->objectForKey(name);
        if (!each && pending && value && ZAttributeValuesEqual(pending, value)) {
            // Taking the lower start and the higher end works in both directions, as reverse
            // enumeration brings the earlier run second.
            const size_t start = std::min(pendingRange.location, r.location);
            pendingRange = NSMakeRange(start, std::max(NSMaxRange(pendingRange), NSMaxRange(r)) - start);
            return;
        }
        if (pending) {
            block(pending, pendingRange, &stop);
            pending = nullptr;
            if (stop) {
                *s = true;
                return;
            }
        }
        // A run without the attribute is not reported, but it has already ended the stretch before
        // it, so equal values on both sides stay separate.
        if (!value) return;
        if (each) {
            block(value, r, &stop);
            *s = stop;
            return;
        }
        pending = value;
        pendingRange = r;
    });
    // The last stretch has no following run to trigger its report.
    if (pending && !stop) block(pending, pendingRange, &stop);
}

ZMutableAttributedString* ZAttributedString::attributedSubstringFromRange(NSRange range) const {
    if (range.location > buffer_.size() || range.length > buffer_.size() - range.location)
        NSException::raise(NSRangeException, "range was outisde of the attributed string");
    auto* copy = static_cast<ZMutableAttributedString*>(mutableCopy());
    // The tail goes first, while its position still matches this string. For {3, 4} of 10 units,
    // {7, 3} and then {0, 3} are deleted; in the other order the tail would have moved to 4.
    copy->deleteCharactersInRange(NSMakeRange(NSMaxRange(range), buffer_.size() - NSMaxRange(range)));
    copy->deleteCharactersInRange(NSMakeRange(0, range.location));
    return NSAutorelease(copy);
}

// Runs are compared pair by pair, so equal text and attributes divided into different runs count
// as unequal.
bool ZAttributedString::isEqualToAttributedString(const ZAttributedString* other) const {
    if (!other || other->buffer_ != buffer_ || other->runs_.size() != runs_.size()) return false;
    for (size_t i = 0; i < runs_.size(); ++i)
        if (!runs_[i]->isEqual(other->runs_[i])) return false;
    return true;
}

bool ZAttributedString::isEqual(const NSObject* other) const {
    return isEqualToAttributedString(NSCast<ZAttributedString>(other));
}

std::string ZAttributedString::description() const {
    std::vector<std::string> parts;
    for (size_t i = 0; i < runs_.size(); ++i) {
        // Clamped because substr throws when the start lies beyond the end of the text.
        const size_t start = std::min(runs_[i]->index(), buffer_.size());
        std::string quoted(1, '"');
        quoted += NSStr::fromUTF16(buffer_.substr(start, runEnd(i) - start));
        quoted += '"';
        parts.push_back(std::move(quoted));
        std::vector<std::string> pairs;
        for (auto [key, value] : *runs_[i]->attributes()) pairs.push_back(NSFormat("%@: %@", key, value));
        parts.push_back(NSFormat("{%@}", NSStr::componentsJoinedByString(pairs, ", ")));
    }
    return NSStr::componentsJoinedByString(parts, " ");
}

// Hands back this same object with one more reference, which suits only text that no longer
// changes; mutableCopyWithZone makes an independent one.
NSObject* ZAttributedString::copyWithZone(void*) const { return const_cast<ZAttributedString*>(this)->retain(); }

NSObject* ZAttributedString::mutableCopyWithZone(void*) const {
    return NSMake<ZMutableAttributedString>(
        [&](ZMutableAttributedString* s) { return s->initWithAttributedString(this); });
}

void ZAttributedString::encodeWithCoder(NSCoder* coder) const {
    coder->encodeObject(NSString::stringWithString(string()), "buffer");
    NSMutableArray* runs = NSMutableArray::arrayWithCapacity(static_cast<unsigned>(runs_.size()));
    // The "attributes" key holds the list of runs, each of which encodes its own index and
    // dictionary.
    for (const auto& run : runs_) runs->addObject(run);
    coder->encodeObject(runs, "attributes");
}

bool ZAttributedString::initWithCoder(NSCoder* coder) {
    auto* text = NSCast<NSString>(coder->decodeObjectForKey("buffer"));
    auto* runs = NSCast<NSArray>(coder->decodeObjectForKey("attributes"));
    if (!text || !runs || runs->empty()) return false;
    // The text is set first because the run indexes are tested against its length. A later failure
    // returns false with the object partly filled, so it must then be discarded.
    buffer_ = NSStr::toUTF16(text->string());
    runs_.clear();
    // Archives come from files: only a run list that keeps the invariants is taken.
    for (NSObject* item : *runs) {
        auto* run = NSCast<ZAttributeRun>(item);
        if (!run) return false;
        const size_t index = run->index();
        // The first run must start at 0, later ones strictly after their predecessor and inside
        // the text. For 5 units, starts 0, 3 pass, while 0, 3, 3 and 0, 5 fail; empty text permits
        // a single run.
        if (runs_.empty() ? index != 0 : index <= runs_.back()->index() || index >= buffer_.size()) return false;
        runs_.push_back(Ref<ZAttributeRun>::adopt(static_cast<ZAttributeRun*>(run->copy())));
    }
    return true;
}
