/*
 * Edits the text and its attribute runs together. An attribute change splits runs at both ends of
 * the range, alters the dictionaries of the whole runs between them, then merges equal neighbours.
 * A text change splits the same way, swaps the covered runs for copies of the source's, shifts the
 * runs behind them, and restores the list's rules before merging. Run positions hold only until
 * the next insertion or removal in the list, so the order of these steps matters.
 */
#include "ZMutableAttributedString.h"

#include <algorithm>

#include "Foundation/NSStringUtilities.h"

NS_IMPLEMENT_CLASS(ZMutableAttributedString, ZAttributedString)

void ZMutableAttributedString::checkRange(NSRange range) const {
    // Comparing the length with what is left after the location avoids adding the two, which could
    // wrap round for a huge length and pass.
    const bool inside = range.location <= buffer_.size() && range.length <= buffer_.size() - range.location;
    NSAssert(inside, "Invalid parameter not satisfying: %s", "NSMaxRange(range) <= [_buffer length]");
}

// Returns the position of a run starting exactly at the location, splitting the one that covers it
// if needed. With runs at 0 and 10, location 4 gives runs at 0, 4 and 10 and returns 1. Callers
// then edit dictionaries in place, which relies on the two halves not sharing one.
size_t ZMutableAttributedString::runStartingAt(size_t location) {
    const size_t r = indexOfEffectiveAttributeRunForIndex(location);
    if (runs_[r]->index() == location) return r;
    runs_.insert(runs_.begin() + static_cast<ptrdiff_t>(r + 1),
                 Ref<ZAttributeRun>(ZAttributeRun::attributeRunWithIndex(location, runs_[r]->attributes())));
    return r + 1;
}

NSRange ZMutableAttributedString::rangeOfAttributeRunsForRange(NSRange range) {
    checkRange(range);
    // The start is split before the end, because the second split inserts behind the first and
    // leaves its position valid. For one run over 10 units, range 2 to 5 gives runs at 0, 2 and 5
    // and returns position 1, length 1. A range reaching the text's end needs no split there and
    // takes the remaining runs.
    const size_t first = runStartingAt(range.location);
    const size_t end = NSMaxRange(range) < buffer_.size() ? runStartingAt(NSMaxRange(range)) : runs_.size();
    return NSMakeRange(first, end - first);
}

void ZMutableAttributedString::normalizeRuns(const NSDictionary* fallback) {
    Ref<NSDictionary> keep(const_cast<NSDictionary*>(fallback));
    // Runs that start at or past the end cover nothing; of runs sharing an
    // index only the last covers anything.
    std::vector<Ref<ZAttributeRun>> kept;
    kept.reserve(runs_.size());
    for (auto& run : runs_) {
        // A first run at index 0 survives even when the text is empty, since the list may not be
        // empty.
        if (run->index() >= buffer_.size() && !(run->index() == 0 && kept.empty())) continue;
        // Of indices 0, 4, 4, 9 in 12 units, the first 4 is dropped in favour of the second.
        if (!kept.empty() && kept.back()->index() >= run->index()) kept.pop_back();
        kept.push_back(std::move(run));
    }
    runs_ = std::move(kept);
    if (runs_.empty()) runs_.emplace_back(ZAttributeRun::attributeRunWithIndex(0, fallback));
    // If the text's opening run was removed, the first one left is stretched back to 0 with its
    // own attributes.
    if (runs_.front()->index() != 0)
        runs_.front() = ZAttributeRun::attributeRunWithIndex(0, runs_.front()->attributes());
}

void ZMutableAttributedString::setAttributes(const NSDictionary* attributes, NSRange range) {
    checkRange(range);
    if (range.length == 0) return;
    const NSRange runs = rangeOfAttributeRunsForRange(range);
    for (size_t i = runs.location; i < NSMaxRange(runs); ++i) {
        NSMutableDictionary* d = runs_[i]->attributes();
        // No dictionary means clearing the range's attributes, whereas addAttributes does nothing
        // for nullptr.
        if (attributes) d->setDictionary(attributes);
        else d->removeAllObjects();
    }
    cleanupAttributesInRange(runs);
}

void ZMutableAttributedString::addAttributes(const NSDictionary* attributes, NSRange range) {
    checkRange(range);
    if (range.length == 0 || !attributes) return;
    const NSRange runs = rangeOfAttributeRunsForRange(range);
    for (size_t i = runs.location; i < NSMaxRange(runs); ++i) runs_[i]->attributes()->addEntriesFromDictionary(attributes);
    cleanupAttributesInRange(runs);
}

void ZMutableAttributedString::addAttribute(const std::string& name, NSObject* value, NSRange range) {
    NSAssert(!name.empty(), "Invalid parameter not satisfying: %s", "name != nil");
    NSAssert(value != nullptr, "Invalid parameter not satisfying: %s", "value != nil");
    checkRange(range);
    if (range.length == 0) return;
    const NSRange runs = rangeOfAttributeRunsForRange(range);
    for (size_t i = runs.location; i < NSMaxRange(runs); ++i) runs_[i]->attributes()->setObject(value, name);
    // Adding a value to units 5 to 10 when 0 to 5 already have an equal one, and nothing else
    // differs, leaves a single run.
    cleanupAttributesInRange(runs);
}

void ZMutableAttributedString::removeAttribute(const std::string& name, NSRange range) {
    checkRange(range);
    if (range.length == 0) return;
    const NSRange runs = rangeOfAttributeRunsForRange(range);
    for (size_t i = runs.location; i < NSMaxRange(runs); ++i) runs_[i]->attributes()->removeObjectForKey(name);
    cleanupAttributesInRange(runs);
}

void ZMutableAttributedString::replaceCharactersInRange(NSRange range, const ZAttributedString* string) {
    checkRange(range);
    // The receiver inserted into itself is copied first.
    Ref<ZAttributedString> source;
    // No string counts as an empty one, so the call then just deletes the range.
    if (!string)
        source = Ref<ZAttributedString>::adopt(NSMake<ZAttributedString>([](ZAttributedString* e) { return e->init(); }));
    else if (string == this)
        source = Ref<ZAttributedString>::adopt(static_cast<ZAttributedString*>(mutableCopy()));
    else
        source = const_cast<ZAttributedString*>(string);
    // An insertion inside the text splits at the location but covers no runs, so nothing is erased
    // below.
    const NSRange runs = rangeOfAttributeRunsForRange(range);
    // Copied before the erase, as the run it comes from may be removed; normalizeRuns uses it if
    // no run is left.
    Ref<NSDictionary> fallback(runs.length ? NSDictionary::dictionaryWithDictionary(runs_[runs.location]->attributes())
                                           : NSDictionary::dictionaryWithDictionary(runs_.back()->attributes()));
    const size_t inserted = source->length();
    // The text changes before the runs are normalised, because normalizeRuns drops runs by
    // comparing them with the new length.
    buffer_.replace(range.location, range.length, source->units());
    runs_.erase(runs_.begin() + static_cast<ptrdiff_t>(runs.location),
                runs_.begin() + static_cast<ptrdiff_t>(NSMaxRange(runs)));
    std::vector<Ref<ZAttributeRun>> copies;
    // An empty source still holds one run, which would cover no text here, so it isn't copied.
    if (inserted > 0)
        for (const auto& run : source->attributes())
            copies.push_back(Ref<ZAttributeRun>::adopt(static_cast<ZAttributeRun*>(run->copy())));
    runs_.insert(runs_.begin() + static_cast<ptrdiff_t>(runs.location), copies.begin(), copies.end());
    // The copies' indices count from the source's start and are moved to where its text now lies.
    offsetRunsInRange(NSMakeRange(runs.location, copies.size()), static_cast<long>(range.location));
    const size_t after = runs.location + copies.size();
    // Runs behind the edit move by the change in length: 5 units in place of 3 is +2, 2 in place
    // of 5 is -3. The sum is signed because size_t would wrap below zero.
    offsetRunsInRange(NSMakeRange(after, runs_.size() - after),
                      static_cast<long>(inserted) - static_cast<long>(range.length));
    normalizeRuns(fallback);
    const size_t firstInserted = std::min(runs.location, runs_.size() - 1);
    const size_t firstAfter = std::min(indexOfEffectiveAttributeRunForIndex(range.location + inserted), runs_.size() - 1);
    // The rear seam is merged before the front one, since a merge shifts only the positions behind
    // it. Replacing units 2 to 4 of a one-run text with equally attributed text gives runs at 0, 2
    // and 4; this call removes the last and the next call the middle one.
    cleanupAttributesInRange(NSMakeRange(firstAfter, 0));
    cleanupAttributesInRange(NSMakeRange(std::min(firstInserted, runs_.size() - 1), 0));
}

void ZMutableAttributedString::replaceCharactersInRange(NSRange range, const std::string& text) {
    Ref<ZAttributedString> s = Ref<ZAttributedString>::adopt(
        NSMake<ZAttributedString>([&](ZAttributedString* a) { return a->initWithString(text); }));
    replaceCharactersInRange(range, s);
}

void ZMutableAttributedString::insertAttributedString(const ZAttributedString* string, size_t index) {
    replaceCharactersInRange(NSMakeRange(index, 0), string);
}

void ZMutableAttributedString::appendAttributedString(const ZAttributedString* string) {
    replaceCharactersInRange(NSMakeRange(buffer_.size(), 0), string);
}

void ZMutableAttributedString::deleteCharactersInRange(NSRange range) {
    checkRange(range);
    if (range.length == 0) return;
    const NSRange runs = rangeOfAttributeRunsForRange(range);
    Ref<NSDictionary> fallback(NSDictionary::dictionaryWithDictionary(runs_[runs.location]->attributes()));
    buffer_.erase(range.location, range.length);
    runs_.erase(runs_.begin() + static_cast<ptrdiff_t>(runs.location),
                runs_.begin() + static_cast<ptrdiff_t>(NSMaxRange(runs)));
    // With runs at 0, 2 and 4, deleting units 2 to 4 removes the middle run and moves the last to
    // index 2. If its attributes equal the first run's, the cleanup below joins the two.
    offsetRunsInRange(NSMakeRange(runs.location, runs_.size() - runs.location), -static_cast<long>(range.length));
    // Deleting every run keeps one, empty, at index 0 with the first removed run's attributes.
    normalizeRuns(fallback);
    cleanupAttributesInRange(NSMakeRange(std::min(runs.location, runs_.size() - 1), 0));
}

void ZMutableAttributedString::setAttributedString(const ZAttributedString* string) {
    // Turning nullptr away here keeps the initializer's assertion from firing, and setting a
    // string to itself leaves it as it is.
    if (!string || string == this) return;
    initWithAttributedString(string);
}

void ZMutableAttributedString::offsetRunsInRange(NSRange runRange, long offset) {
    const size_t end = std::min(NSMaxRange(runRange), runs_.size());
    for (size_t i = runRange.location; i < end; ++i) {
        const long index = std::max(0L, static_cast<long>(runs_[i]->index()) + offset);
        runs_[i] = ZAttributeRun::attributeRunWithIndex(static_cast<size_t>(index), runs_[i]->attributes());
    }
}

void ZMutableAttributedString::cleanupAttributesInRange(NSRange runRange) {
    if (runs_.empty()) return;
    // Starts at the run before the range, so the first comparison is across the front seam. An
    // empty run range at position p therefore compares just p with p - 1, and at 0 compares
    // nothing.
    size_t i = runRange.location > 0 ? runRange.location - 1 : 0;
    size_t last = std::min(NSMaxRange(runRange), runs_.size() - 1);
    if (i >= runs_.size()) return;
    ++i;
    while (i <= last && i < runs_.size()) {
        if (runs_[i]->attributes()->isEqualToDictionary(runs_[i - 1]->attributes())) {
            runs_.erase(runs_.begin() + static_cast<ptrdiff_t>(i));
            // The next run slides into position i, so i stays and it meets the same predecessor.
            // Three runs equal to the one before them all go in this way, with the end moving down
            // each time.
            if (last > 0) --last;
        } else {
            ++i;
        }
    }
}

// Unlike the base class, this can't return the receiver, which may change later. The caller owns
// the new object.
NSObject* ZMutableAttributedString::copyWithZone(void*) const {
    return NSMake<ZAttributedString>([&](ZAttributedString* s) { return s->initWithAttributedString(this); });
}
