// The XML parser on untrusted bytes, delivered in uneven pieces: it ends in
// success or in one numbered error with its message and position.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "XMLParser.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size, offset;
    uint8_t step;
};

int readPieces(uint8_t* buffer, int wanted, int* delivered, void* user) {
    auto* in = static_cast<Input*>(user);
    size_t left = in->size - in->offset;
    // At least one byte and at most 97 while input remains, never more than the parser asked for.
    size_t n = std::min<size_t>({left, size_t(wanted), size_t(in->step % 97) + 1});
    std::memcpy(buffer, in->data + in->offset, n);
    in->offset += n;
    // The next size follows from the input alone, so a failing input replays identically. With a
    // first byte of 5 the pieces are up to 6 bytes, then 5 * 31 + 7 = 162 gives up to 66.
    in->step = uint8_t(in->step * 31 + 7);
    *delivered = int(n);
    // The end is reported together with the last bytes; a one-byte input gives it at once with
    // nothing delivered.
    return in->offset == in->size ? kXMLInputEnd : kXMLInputMore;
}

int errors;
int text(void*, const char* b, int n) {
    if (n <= 0 || !b) __builtin_trap();
    // Volatile keeps both reads in the build, so a sanitizer can catch a range whose ends lie
    // outside valid memory.
    volatile char first = b[0], last = b[n - 1];
    (void)first, (void)last;
    return 0;
}
int start(void*, const char*, const char* local, const char* q, const XMLAttributeVector* atts) {
    if (!local || !q) __builtin_trap();
    for (size_t i = 0; i < atts->length; ++i)
        if (std::strlen(atts->items[i].qName) == 0) __builtin_trap();
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    XMLParser* p = nullptr;
    if (!XMLParser_Create(&p)) return 0;
    // The first byte picks the flags and the piece sizes.
    p->flags = (data[0] & 1 ? kXMLFlagNamespaces : 0) | (data[0] & 2 ? kXMLFlagTextInPieces : 0) |
               (data[0] & 4 ? kXMLFlagNoAttributeNormalisation : 0) | 4;
    p->charactersHandler = text;
    p->ignorableWhitespaceHandler = text;
    p->commentHandler = [](void*, const char*, int) { return 0; };
    p->startElementHandler = start;
    p->endElementHandler = [](void*, const char*, const char* local, const char*) { return local ? 0 : 1; };
    p->errorHandler = [](XMLParser*) { ++errors; };
    Input in{data + 1, size - 1, 0, data[0]};
    const char* encoding = (data[0] & 8) ? "ISO-8859-1" : nullptr;
    // The counter outlives a run in the same process, so it is cleared before the parse that the
    // checks below judge.
    errors = 0;
    int ok = XMLParser_Parse(p, readPieces, &in, encoding);
    if (ok) {
        if (p->errorCode != 0 || errors != 0) __builtin_trap();
    } else {
        // A failed parse must have called the error handler exactly once.
        if (p->errorCode < 1 || p->errorCode > 24 || errors != 1 || p->errorString[0] == '\0') __builtin_trap();
        if (p->errorLine < 1 || p->errorColumn < 1) __builtin_trap();
    }
    XMLParser_Free(p);
    return 0;
}
