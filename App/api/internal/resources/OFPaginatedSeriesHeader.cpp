/*
 * Reads the five paging numbers from a header element, or copies them from another header. One
 * unreadable number fails the whole initialisation, while absent ones stay 0.
 */
#include "OFPaginatedSeriesHeader.h"

#include <charconv>

#include "OFResource.h"
#include "OFXmlElement.h"

NS_IMPLEMENT_CLASS(OFPaginatedSeriesHeader, NSObject)

namespace {
// The child's text as a page number: missing or empty is 0; letters,
// negatives and absurd sizes refuse the header.
bool readField(OFXmlElement* element, const char* name, int& out) {
    out = 0;
    OFXmlElement* child = element->getChildWithName(name);
    if (!child || !child->value() || child->value()->empty()) return true;
    const std::string& text = *child->value();
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) return true;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end + 1, value);
    // The whole trimmed text must be digits: " 12 " gives 12, while "12a" stops at the "a" and is
    // refused. A number too large for 64 bits is refused here as well.
    if (ec != std::errc() || ptr != text.data() + end + 1) return false;
    // The value is still 64 bits wide here, so 3000000000 is compared as it stands and not after
    // being cut down to an int.
    if (value < 0 || value > OFResourceReaderLimits::kMaxPageNumber) return false;
    out = static_cast<int>(value);
    return true;
}
}  // namespace

OFPaginatedSeriesHeader* OFPaginatedSeriesHeader::paginationHeaderWithXml(OFXmlElement* element) {
    return NSMakeAutoreleased<OFPaginatedSeriesHeader>(
        [&](OFPaginatedSeriesHeader* h) { return h->initWithXml(element); });
}

bool OFPaginatedSeriesHeader::initWithXml(OFXmlElement* element) {
    // No element at all is accepted and leaves the fields at 0, which isLastPageLoaded takes as
    // the last page.
    if (!element) return true;
    // Reading stops at the first bad field; those before it are already set, so a header whose
    // initialisation failed must not be used.
    return readField(element, "current_offset", mCurrentOffset) && readField(element, "current_page", mCurrentPage) &&
           readField(element, "total_pages", mTotalPages) && readField(element, "per_page", mPerPage) &&
           readField(element, "total_entries", mTotalObjects);
}

OFPaginatedSeriesHeader* OFPaginatedSeriesHeader::paginationHeaderClonedFrom(const OFPaginatedSeriesHeader* other) {
    if (!other) return nullptr;
    return NSMakeAutoreleased<OFPaginatedSeriesHeader>(
        [&](OFPaginatedSeriesHeader* h) { return h->initWithPaginationSeriesHeader(other); });
}

bool OFPaginatedSeriesHeader::initWithPaginationSeriesHeader(const OFPaginatedSeriesHeader* other) {
    if (!other) return false;
    mCurrentOffset = other->mCurrentOffset;
    mCurrentPage = other->mCurrentPage;
    mTotalPages = other->mTotalPages;
    mPerPage = other->mPerPage;
    mTotalObjects = other->mTotalObjects;
    return true;
}
