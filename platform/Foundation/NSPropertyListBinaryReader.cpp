// Reading binary property lists ("bplist00").
//
// Layout: the 8-byte header, the objects, a table of object offsets, and a
// 32-byte trailer: 6 unused bytes, the size of an offset, the size of an
// object reference, then as big-endian 64-bit numbers the number of objects,
// the top object and the offset of the offset table. Every object starts with
// a marker byte whose high nibble is the kind and whose low nibble is a size
// (0xF: the size follows as an integer object).
//
// The whole file is untrusted: every offset, size and reference is checked
// against the object area before it is used, an object that is being read
// cannot be reached again (a cycle), and nesting, object counts and the size
// of the resulting tree are bounded.
#include <cmath>
#include <cstring>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/NSPropertyListInternal.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"

namespace ns_plist {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

// Reads the object graph by recursion: object() looks up or guards an object number, parse()
// decodes its marker, and containers come back to object() through children(). A null Ref or false
// means failure and is passed straight up, so the first error ends the whole read. The bytes are
// borrowed and must outlive the reader.
class BinaryPlistReader {
public:
    BinaryPlistReader(const uint8_t* bytes, std::size_t length) : p_(bytes), length_(length) {}

    // The top object has no parent to charge, hence the null weight pointer. `error` is written
    // only when the read fails.
    Ref<NSObject> run(std::string& error) {
        Ref<NSObject> root = readTrailer() ? object(topObject_, 0, nullptr) : nullptr;
        if (!root) error = error_;
        return root;
    }

private:
    // An object goes from Unread to Reading to Done. One that fails stays at Reading, which does
    // no harm because the failure ends the read.
    enum State : uint8_t { Unread, Reading, Done };

    // Only the first reason is kept, so the message names the innermost cause. It returns false so
    // that bool methods can return the call itself.
    bool fail(const std::string& why) {
        if (error_.empty()) error_ = "binary property list: " + why;
        return false;
    }

    // Big-endian number of n bytes: 01 2C gives 300. Nothing is checked here, so callers must have
    // bounded at + n first, and n may not exceed 8 or the leading bytes are shifted out.
    uint64_t be(std::size_t at, std::size_t n) const {
        uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p_[at + i];
        return v;
    }

    // Whether `count` items of `size` bytes fit between `at` and the end of the object area.
    bool fits(uint64_t at, uint64_t count, uint64_t size) const {
        // Dividing the room left avoids the overflow that count * size could have, and testing
        // `at` first keeps the subtraction from wrapping. With areaEnd_ 100, at 90 and size 4, up
        // to 10 / 4 = 2 items fit. A count of zero fits even at the very end.
        return at <= areaEnd_ && size != 0 && count <= (areaEnd_ - at) / size;
    }

    bool readTrailer() {
        // The smallest file is 8 + 1 + 1 + 32 = 42 bytes: header, a one-byte object, its one-byte
        // offset and the trailer.
        if (length_ < kHeaderSize + 1 + 1 + kTrailerSize) return fail("too short");
        std::size_t t = length_ - kTrailerSize;
        offsetSize_ = p_[t + 6];
        refSize_ = p_[t + 7];
        objectCount_ = be(t + 8, 8);
        topObject_ = be(t + 16, 8);
        uint64_t tableOffset = be(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8) return fail("bad offset size");
        if (refSize_ < 1 || refSize_ > 8) return fail("bad object reference size");
        if (objectCount_ < 1) return fail("no objects");
        if (topObject_ >= objectCount_) return fail("top object out of range");
        if (tableOffset < kHeaderSize + 1 || tableOffset > t) return fail("offset table out of range");
        // The line above guarantees t >= tableOffset, so the subtraction cannot wrap. This also
        // ties the object count to the file's length before the per-object vectors below are sized
        // from it.
        if (objectCount_ > (t - tableOffset) / offsetSize_) return fail("offset table runs past the trailer");
        tableOffset_ = tableOffset;
        areaEnd_ = tableOffset;  // objects lie between the header and the offset table
        state_.assign(objectCount_, Unread);
        memo_.resize(objectCount_);
        weight_.assign(objectCount_, 0);
        // Values reached from the top, counted with repetition and with their
        // bytes, may not exceed this: shared objects must not multiply into a
        // tree far larger than the file.
        weightLimit_ = 32 * static_cast<uint64_t>(length_) + (1u << 20);
        return true;
    }

    // The size that follows a marker whose low nibble is `nibble`; `at` moves past it.
    bool readCount(uint8_t nibble, uint64_t& at, uint64_t& count) {
        // Sizes 0 to 14 sit in the marker itself. For 0xF an integer object follows: after marker
        // 0x5F, the bytes 10 14 give a count of 20 and move `at` on by 2, to the first character.
        if (nibble != 0xF) {
            count = nibble;
            return true;
        }
        if (!fits(at, 1, 1)) return fail("truncated size");
        uint8_t marker = p_[at];
        // Only integer markers of 1, 2, 4 or 8 bytes are taken, since the low nibble is the power
        // of two and be() holds at most 8 bytes.
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3) return fail("bad size marker");
        uint64_t n = uint64_t(1) << (marker & 0x0F);
        if (!fits(at + 1, 1, n)) return fail("truncated size");
        count = be(static_cast<std::size_t>(at + 1), static_cast<std::size_t>(n));
        // Eight-byte integers are signed in this format, as in integer(); shorter ones are
        // unsigned.
        if (n == 8 && count > uint64_t(INT64_MAX)) return fail("negative size");
        at += 1 + n;
        return true;
    }

    // An object weighs 1 plus its bytes or its children's weights. An array naming the same
    // 100-byte ASCII string three times weighs 1 + 3 * 101 = 304, though the string is decoded
    // once.
    bool addWeight(uint64_t& total, uint64_t add) {
        total += add;  // both at most the limit, so this cannot wrap
        if (total > weightLimit_) return fail("the values are too large once shared objects are expanded");
        return true;
    }

    Ref<NSObject> object(uint64_t index, unsigned depth, uint64_t* weightOut) {
        if (index >= objectCount_) {
            fail("object reference out of range");
            return nullptr;
        }
        if (state_[index] == Done) {
            // The stored weight is handed out on every further reference, so that the parent is
            // charged again for a shared object.
            if (weightOut) *weightOut = weight_[index];
            return memo_[index];
        }
        if (state_[index] == Reading) {
            fail("an object contains itself");
            return nullptr;
        }
        if (depth >= NSPropertyListMaxDepth) {
            fail("nested too deeply");
            return nullptr;
        }
        // Must be set before parse(): a descendant that refers back to this index then finds
        // Reading and fails instead of recursing forever.
        state_[index] = Reading;
        uint64_t weight = 1;
        Ref<NSObject> value = parse(index, depth, weight);
        if (!value) return nullptr;
        state_[index] = Done;
        memo_[index] = value;
        weight_[index] = weight;
        if (weightOut) *weightOut = weight;
        return value;
    }

    Ref<NSObject> parse(uint64_t index, unsigned depth, uint64_t& weight) {
        // The table read is in bounds because object() checked the index and readTrailer() checked
        // the table's length. With the table at 100 and 2-byte offsets, index 3 reads bytes 106
        // and 107.
        uint64_t at = be(static_cast<std::size_t>(tableOffset_ + index * offsetSize_), offsetSize_);
        if (at < kHeaderSize || at >= areaEnd_) {
            fail("object offset out of range");
            return nullptr;
        }
        // From here `at` points just past the marker and may equal areaEnd_, so each reader below
        // checks its own payload with fits().
        uint8_t marker = p_[at++];
        uint8_t kind = marker >> 4, nibble = marker & 0x0F;
        switch (kind) {
            case 0x0:
                // Markers of a known kind with an unsupported low nibble break out of the switch
                // and are reported as unknown below.
                if (marker == 0x00) return NSNull::null();
                if (marker == 0x08 || marker == 0x09) return number([&](NSNumber* n) { n->initWithBool(marker == 0x09); });
                break;
            case 0x1: return integer(at, nibble);
            case 0x2: return real(at, nibble);
            case 0x3:
                if (marker == 0x33) return date(at);
                break;
            case 0x4: return data(at, nibble, weight);
            case 0x5: return ascii(at, nibble, weight);
            case 0x6: return utf16(at, nibble, weight);
            case 0x8: return uid(at, nibble);
            case 0xA:
            // Kind 0xC, a set in this format, is read as an array as well.
            case 0xC: return array(at, nibble, depth, weight);
            case 0xD: return dictionary(at, nibble, depth, weight);
            default: break;
        }
        fail(NSFormat("unknown object marker 0x%02x", static_cast<unsigned>(marker)));
        return nullptr;
    }

    template <class Init>
    static Ref<NSObject> number(Init init) {
        // Creates the number, lets the caller's lambda pick the initialiser, and hands the object
        // to a Ref.
        auto* n = new NSNumber();
        init(n);
        return Ref<NSObject>::adopt(n);
    }

    Ref<NSObject> integer(uint64_t at, uint8_t nibble) {
        if (nibble > 4) {
            fail("bad integer size");
            return nullptr;
        }
        uint64_t n = uint64_t(1) << nibble;
        if (!fits(at, 1, n)) {
            fail("truncated integer");
            return nullptr;
        }
        std::size_t pos = static_cast<std::size_t>(at);
        // One, two and four bytes are unsigned, so FF is 255; at eight bytes the value is two's
        // complement, so eight FF bytes are -1.
        if (n < 8) return number([&](NSNumber* v) { v->initWithLongLong(static_cast<long long>(be(pos, n))); });
        if (n == 8) return number([&](NSNumber* v) { v->initWithLongLong(static_cast<long long>(be(pos, 8))); });
        // 128 bits: what fits in 64 bits, as an unsigned value or a negative one.
        uint64_t hi = be(pos, 8), lo = be(pos + 8, 8);
        if (hi == 0) return number([&](NSNumber* v) { v->initWithUnsignedLongLong(lo); });
        // The high half must be pure sign extension of the low half. Without the test of lo's top
        // bit, a value far below the 64-bit range, such as all ones above and 5 below, would be
        // read as 5.
        if (hi == ~uint64_t(0) && (lo >> 63))
            return number([&](NSNumber* v) { v->initWithLongLong(static_cast<long long>(lo)); });
        fail("integer out of the 64-bit range");
        return nullptr;
    }

    Ref<NSObject> real(uint64_t at, uint8_t nibble) {
        std::size_t pos = static_cast<std::size_t>(at);
        if (nibble == 2 && fits(at, 1, 4)) {
            // be() yields the bit pattern as a host integer, so copying it into the float works
            // whatever the machine's byte order: 3FC00000 becomes 1.5.
            uint32_t bits = static_cast<uint32_t>(be(pos, 4));
            float f;
            std::memcpy(&f, &bits, 4);
            return number([&](NSNumber* v) { v->initWithFloat(f); });
        }
        if (nibble == 3 && fits(at, 1, 8)) {
            uint64_t bits = be(pos, 8);
            double d;
            std::memcpy(&d, &bits, 8);
            return number([&](NSNumber* v) { v->initWithDouble(d); });
        }
        fail("bad or truncated real");
        return nullptr;
    }

    // The payload is a double counting seconds from the reference date. The range test is written
    // as a negated "inside", because a NaN fails both comparisons and is thereby refused.
    Ref<NSObject> date(uint64_t at) {
        if (!fits(at, 1, 8)) {
            fail("truncated date");
            return nullptr;
        }
        uint64_t bits = be(static_cast<std::size_t>(at), 8);
        double t;
        std::memcpy(&t, &bits, 8);
        // Refuse what no date of the XML form can hold (NaN and infinities too).
        if (!(t >= minimumDate() && t < dateLimit())) {
            fail("date out of range");
            return nullptr;
        }
        auto* d = new NSDate();
        d->initWithTimeIntervalSinceReferenceDate(t);
        return Ref<NSObject>::adopt(d);
    }

    Ref<NSObject> data(uint64_t at, uint8_t nibble, uint64_t& weight) {
        uint64_t count;
        if (!readCount(nibble, at, count)) return nullptr;
        if (!fits(at, count, 1)) {
            fail("truncated data");
            return nullptr;
        }
        // Charged before the object is made, so data that breaks the limit is refused without
        // being built.
        if (!addWeight(weight, count)) return nullptr;
        auto* d = new NSData();
        d->initWithBytes(p_ + at, static_cast<std::size_t>(count));
        return Ref<NSObject>::adopt(d);
    }

    Ref<NSObject> string(std::string text) {
        auto* s = new NSString();
        s->initWithString(text);
        return Ref<NSObject>::adopt(s);
    }

    Ref<NSObject> ascii(uint64_t at, uint8_t nibble, uint64_t& weight) {
        uint64_t count;
        if (!readCount(nibble, at, count)) return nullptr;
        if (!fits(at, count, 1)) {
            fail("truncated string");
            return nullptr;
        }
        if (!addWeight(weight, count)) return nullptr;
        const char* s = reinterpret_cast<const char*>(p_ + at);
        // ASCII bytes are already valid UTF-8 and can be used unchanged; a higher byte would not
        // be, so it is refused rather than guessed at.
        for (uint64_t i = 0; i < count; ++i) {
            if (static_cast<unsigned char>(s[i]) >= 0x80) {
                fail("a byte above 127 in an ASCII string");
                return nullptr;
            }
        }
        return string(std::string(s, static_cast<std::size_t>(count)));
    }

    Ref<NSObject> utf16(uint64_t at, uint8_t nibble, uint64_t& weight) {
        uint64_t count;
        if (!readCount(nibble, at, count)) return nullptr;
        // The count is in 16-bit units, not bytes, which is why the room and the weight are both
        // figured at two bytes each.
        if (!fits(at, count, 2)) {
            fail("truncated string");
            return nullptr;
        }
        if (!addWeight(weight, count * 2)) return nullptr;
        std::string out;
        // Only a first guess: ten units reserve 15 bytes, while ten three-byte characters need 30
        // and make the string grow.
        out.reserve(static_cast<std::size_t>(count) * 3 / 2);
        std::size_t pos = static_cast<std::size_t>(at);
        for (uint64_t i = 0; i < count; ++i, pos += 2) {
            uint32_t c = static_cast<uint32_t>(be(pos, 2));
            if (c >= 0xD800 && c <= 0xDBFF) {
                // A high surrogate in the last position gets 0 as its partner, which fails the
                // range test below without reading past the string.
                uint32_t low = i + 1 < count ? static_cast<uint32_t>(be(pos + 2, 2)) : 0;
                if (low < 0xDC00 || low > 0xDFFF) {
                    fail("unpaired surrogate in a UTF-16 string");
                    return nullptr;
                }
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                // Steps over the low half; index and position must move together, or the next unit
                // is read from the wrong place.
                ++i, pos += 2;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                fail("unpaired surrogate in a UTF-16 string");
                return nullptr;
            }
            NSStr::appendUTF8(out, static_cast<char32_t>(c));
        }
        return string(std::move(out));
    }

    // A keyed-archiver UID, read as its number.
    Ref<NSObject> uid(uint64_t at, uint8_t nibble) {
        // The nibble is the length less one: 0x80 has one byte of payload, 0x8F sixteen.
        uint64_t n = uint64_t(nibble) + 1;
        if (!fits(at, 1, n)) {
            fail("truncated UID");
            return nullptr;
        }
        std::size_t pos = static_cast<std::size_t>(at);
        // Skips leading bytes until eight remain, insisting that they are zero. A ten-byte UID has
        // two checked here and its last eight read below.
        for (; n > 8; --n, ++pos) {
            if (p_[pos] != 0) {
                fail("UID out of the 64-bit range");
                return nullptr;
            }
        }
        uint64_t v = be(pos, static_cast<std::size_t>(n));
        return number([&](NSNumber* num) { num->initWithUnsignedLongLong(v); });
    }

    // Reads `count` references starting at `at` into child objects.
    bool children(uint64_t at, uint64_t count, unsigned depth, uint64_t& weight, std::vector<Ref<NSObject>>& out) {
        // The caller must have run fits() on these references: it bounds this reservation by the
        // file's size and keeps the reads below inside the object area.
        out.reserve(static_cast<std::size_t>(count));
        std::size_t pos = static_cast<std::size_t>(at);
        for (uint64_t i = 0; i < count; ++i, pos += refSize_) {
            uint64_t childWeight = 0;
            Ref<NSObject> child = object(be(pos, refSize_), depth + 1, &childWeight);
            // A null child has already recorded its error. Otherwise its whole weight goes to the
            // container, and from there up to the container's own parent.
            if (!child || !addWeight(weight, childWeight)) return false;
            out.push_back(std::move(child));
        }
        return true;
    }

    Ref<NSObject> array(uint64_t at, uint8_t nibble, unsigned depth, uint64_t& weight) {
        uint64_t count;
        if (!readCount(nibble, at, count)) return nullptr;
        if (!fits(at, count, refSize_)) {
            fail("truncated array");
            return nullptr;
        }
        std::vector<Ref<NSObject>> items;
        if (!children(at, count, depth, weight, items)) return nullptr;
        auto* a = new NSArray();
        // Owned before the initialiser runs, so the array is released even if that throws.
        Ref<NSObject> owned = Ref<NSObject>::adopt(a);
        a->initWithVector(std::move(items));
        return owned;
    }

    Ref<NSObject> dictionary(uint64_t at, uint8_t nibble, unsigned depth, uint64_t& weight) {
        uint64_t count;
        if (!readCount(nibble, at, count)) return nullptr;
        // Keys, then values: 2 * count references.
        if (!fits(at, count, 2 * uint64_t(refSize_))) {
            fail("truncated dictionary");
            return nullptr;
        }
        std::vector<Ref<NSObject>> keys, values;
        if (!children(at, count, depth, weight, keys)) return nullptr;
        // All key references come first, then all values in the same order. With at 50, three
        // entries and 2-byte references, keys occupy bytes 50 to 55 and values 56 to 61.
        if (!children(at + count * refSize_, count, depth, weight, values)) return nullptr;
        std::vector<std::pair<std::string, Ref<NSObject>>> entries;
        entries.reserve(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // A key may be any object as far as the references go, so its type is checked only
            // once it has been read.
            auto* key = NSCast<NSString>(keys[i].get());
            if (!key) {
                fail("a dictionary key that is not a string");
                return nullptr;
            }
            // The key's text goes into the entry while the value's Ref is moved out. Entries keep
            // the file's order, and repeated keys are passed on as they are.
            entries.emplace_back(key->string(), std::move(values[i]));
        }
        auto* d = new NSDictionary();
        Ref<NSObject> owned = Ref<NSObject>::adopt(d);
        d->initWithEntryVector(std::move(entries));
        return owned;
    }

    const uint8_t* p_;
    std::size_t length_;
    uint8_t offsetSize_ = 0, refSize_ = 0;
    // areaEnd_ equals tableOffset_; it is the limit that fits() and parse() test against.
    uint64_t objectCount_ = 0, topObject_ = 0, tableOffset_ = 0, areaEnd_ = 0;
    uint64_t weightLimit_ = 0;
    // These three vectors are indexed by object number. memo_ holds a reference to each finished
    // object while the reader lives, so repeated references yield the same instance.
    std::vector<uint8_t> state_;
    std::vector<Ref<NSObject>> memo_;
    std::vector<uint64_t> weight_;
    std::string error_;
};

}  // namespace

// Returns null with `error` filled in on failure; on success `error` is left untouched. Any length
// is accepted, since readTrailer() turns away files that are too short.
Ref<NSObject> readBinary(const uint8_t* bytes, std::size_t length, std::string& error) {
    BinaryPlistReader reader(bytes, length);
    return reader.run(error);
}

}  // namespace ns_plist
