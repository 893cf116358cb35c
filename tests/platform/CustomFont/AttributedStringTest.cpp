// Attributed strings: run splitting and merging, mutation across runs,
// lookups, enumeration, equality and the archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "ZMutableAttributedString.h"

namespace {

NSDictionary* attrs(std::initializer_list<std::pair<std::string, int>> kv) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    for (auto& [k, v] : kv) d->setObject(NSNumber::numberWithInt(v), k);
    return d;
}

ZMutableAttributedString* make(const std::string& text, NSDictionary* a = nullptr) {
    return NSMakeAutoreleased<ZMutableAttributedString>(
        [&](ZMutableAttributedString* s) { return s->initWithString(text, a); });
}

// Run indices and their "k" values (-1 when absent).
std::vector<std::pair<size_t, int>> runs(const ZAttributedString* s) {
    std::vector<std::pair<size_t, int>> out;
    for (const auto& r : s->attributes()) {
        auto* n = NSCast<NSNumber>(r->attributes()->objectForKey("k"));
        out.emplace_back(r->index(), n ? n->intValue() : -1);
    }
    return out;
}

using Runs = std::vector<std::pair<size_t, int>>;

}  // namespace

TEST(AttributedString, RunsSplitAndMergeBack) {
    ZMutableAttributedString* s = make("abcdefghij", attrs({{"k", 1}}));
    EXPECT_EQ(runs(s), (Runs{{0, 1}}));
    s->setAttributes(attrs({{"k", 2}}), NSMakeRange(3, 4));
    EXPECT_EQ(runs(s), (Runs{{0, 1}, {3, 2}, {7, 1}}));
    s->addAttribute("k", NSNumber::numberWithInt(1), NSMakeRange(3, 4));
    EXPECT_EQ(runs(s), (Runs{{0, 1}}));

    // Lookups: the run's range, the longest range of one attribute.
    s->addAttribute("k", NSNumber::numberWithInt(2), NSMakeRange(4, 2));
    s->addAttribute("other", NSNumber::numberWithInt(9), NSMakeRange(6, 2));
    NSRange r;
    EXPECT_EQ(NSCast<NSNumber>(s->attribute("k", 9, &r))->intValue(), 1);
    EXPECT_EQ(r, NSMakeRange(8, 2));
    EXPECT_EQ(NSCast<NSNumber>(s->attribute("k", 9, &r, NSMakeRange(0, 10)))->intValue(), 1);
    EXPECT_EQ(r, NSMakeRange(6, 4));  // over the run that differs only in "other"
    EXPECT_EQ(s->attributesAtIndex(9, &r)->count(), 1u);
    EXPECT_THROW(s->attributesAtIndex(10, &r), NSException);
    EXPECT_THROW(s->attribute("k", 0, &r, NSMakeRange(5, 6)), NSException);
}

TEST(AttributedString, MutationsAcrossRunBoundaries) {
    ZMutableAttributedString* s = make("aaabbbccc", attrs({{"k", 1}}));
    s->setAttributes(attrs({{"k", 2}}), NSMakeRange(3, 3));
    s->setAttributes(attrs({{"k", 3}}), NSMakeRange(6, 3));
    // Deleting across a boundary shortens one run and shifts the next.
    s->deleteCharactersInRange(NSMakeRange(2, 2));
    EXPECT_EQ(s->string(), "aabbccc");
    EXPECT_EQ(runs(s), (Runs{{0, 1}, {2, 2}, {4, 3}}));
    // Deleting a whole run removes it.
    s->deleteCharactersInRange(NSMakeRange(2, 2));
    EXPECT_EQ(runs(s), (Runs{{0, 1}, {2, 3}}));
    // Inserting keeps the inserted runs and merges equal neighbours at both seams.
    ZMutableAttributedString* insert = make("XY", attrs({{"k", 1}}));
    insert->appendAttributedString(make("Z", attrs({{"k", 3}})));
    s->insertAttributedString(insert, 2);
    EXPECT_EQ(s->string(), "aaXYZccc");
    EXPECT_EQ(runs(s), (Runs{{0, 1}, {4, 3}}));
    // Replacing with plain text gives a run without attributes.
    s->replaceCharactersInRange(NSMakeRange(0, 1), "-");
    EXPECT_EQ(runs(s), (Runs{{0, -1}, {1, 1}, {4, 3}}));
    // Deleting everything keeps one empty run at 0.
    s->deleteCharactersInRange(NSMakeRange(0, s->length()));
    EXPECT_EQ(s->length(), 0u);
    ASSERT_EQ(s->attributes().size(), 1u);
    EXPECT_EQ(s->attributes()[0]->index(), 0u);
    s->appendAttributedString(make("new"));
    EXPECT_EQ(s->string(), "new");
    EXPECT_EQ(s->attributes()[0]->index(), 0u);
    // A range past the end asserts and changes nothing.
    EXPECT_THROW(s->deleteCharactersInRange(NSMakeRange(2, 5)), NSException);
    EXPECT_EQ(s->string(), "new");
    // Substrings.
    ZMutableAttributedString* t = make("hello world", attrs({{"k", 1}}));
    t->setAttributes(attrs({{"k", 2}}), NSMakeRange(6, 5));
    ZMutableAttributedString* sub = t->attributedSubstringFromRange(NSMakeRange(4, 4));
    EXPECT_EQ(sub->string(), "o wo");
    EXPECT_EQ(runs(sub), (Runs{{0, 1}, {2, 2}}));
    EXPECT_THROW(t->attributedSubstringFromRange(NSMakeRange(8, 9)), NSException);
}

TEST(AttributedString, EnumerationEqualityAndArchive) {
    // Four runs whose "k" is A, A, B, A, the first two differing in another key.
    ZMutableAttributedString* s = make("aabbccdd", attrs({{"k", 1}}));
    s->addAttribute("x", NSNumber::numberWithInt(5), NSMakeRange(2, 2));
    s->addAttribute("k", NSNumber::numberWithInt(2), NSMakeRange(4, 2));
    s->removeAttribute("k", NSMakeRange(7, 1));
    std::vector<std::pair<NSRange, int>> seen;
    s->enumerateAttribute("k", NSMakeRange(0, 8), 0, [&](NSObject* v, NSRange r, bool*) {
        seen.emplace_back(r, NSCast<NSNumber>(v)->intValue());
    });
    EXPECT_EQ(seen, (std::vector<std::pair<NSRange, int>>{{{0, 4}, 1}, {{4, 2}, 2}, {{6, 1}, 1}}));
    // Each run alone, and the stop flag.
    seen.clear();
    s->enumerateAttribute("k", NSMakeRange(0, 8), NSAttributedStringEnumerationLongestEffectiveRangeNotRequired,
                          [&](NSObject* v, NSRange r, bool* stop) {
                              seen.emplace_back(r, NSCast<NSNumber>(v)->intValue());
                              *stop = seen.size() == 2;
                          });
    EXPECT_EQ(seen, (std::vector<std::pair<NSRange, int>>{{{0, 2}, 1}, {{2, 2}, 1}}));
    std::vector<NSRange> ranges;
    s->enumerateAttributesInRange(NSMakeRange(1, 5), NSEnumerationReverse,
                                  [&](NSDictionary*, NSRange r, bool*) { ranges.push_back(r); });
    EXPECT_EQ(ranges, (std::vector<NSRange>{{4, 2}, {2, 2}, {1, 1}}));

    // Equality: the same text and runs.
    ZAttributedString* copy = static_cast<ZAttributedString*>(s->copy());
    EXPECT_TRUE(copy->isEqual(s));
    EXPECT_EQ(copy->copy(), copy);  // immutable copies are the object itself
    copy->release();
    copy->release();
    EXPECT_FALSE(make("aabbccdd", attrs({{"k", 1}}))->isEqual(s));

    // The archive keeps "buffer", "attributes" and each run's "index".
    NSData* archive = NSKeyedArchiver::archivedDataWithRootObject(s);
    ASSERT_NE(archive, nullptr);
    const std::string xml(static_cast<const char*>(archive->bytes()), archive->length());
    for (const char* key : {"<key>buffer</key>", "<key>attributes</key>", "<key>index</key>"})
        EXPECT_NE(xml.find(key), std::string::npos) << key;
    auto* back = NSCast<ZMutableAttributedString>(NSKeyedUnarchiver::unarchiveObjectWithData(archive));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqual(s));
    // A damaged run list is refused rather than taken.
    std::string bad = xml;
    const size_t index = bad.find("<integer>", bad.find("<key>index</key>"));
    bad.replace(index, 19, "<integer>3</integer>");  // the first run no longer at 0
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData(NSData::dataWithBytes(bad.data(), bad.size())), nullptr);
}
