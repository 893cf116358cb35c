#pragma once
// The page header of a list reply ("pagination_header").
#include <string>

#include "Foundation/NSObject.h"

class OFXmlElement;

class OFPaginatedSeriesHeader : public NSObject {
    NS_CLASS(OFPaginatedSeriesHeader, NSObject)

    static std::string getElementName() { return "pagination_header"; }
    // Autoreleased; nullptr when a field holds letters, is negative or is
    // beyond any real page count (the reply is then refused).
    static OFPaginatedSeriesHeader* paginationHeaderWithXml(OFXmlElement* element);
    bool initWithXml(OFXmlElement* element);
    // Autoreleased copy; nullptr for nullptr.
    static OFPaginatedSeriesHeader* paginationHeaderClonedFrom(const OFPaginatedSeriesHeader* other);
    bool initWithPaginationSeriesHeader(const OFPaginatedSeriesHeader* other);

    int currentOffset() const { return mCurrentOffset; }
    void setCurrentOffset(int v) { mCurrentOffset = v; }
    int currentPage() const { return mCurrentPage; }
    void setCurrentPage(int v) { mCurrentPage = v; }
    int totalPages() const { return mTotalPages; }
    void setTotalPages(int v) { mTotalPages = v; }
    int perPage() const { return mPerPage; }
    void setPerPage(int v) { mPerPage = v; }
    int totalObjects() const { return mTotalObjects; }
    void setTotalObjects(int v) { mTotalObjects = v; }

    // A header without fields counts as the last page.
    bool isLastPageLoaded() const { return mCurrentPage >= mTotalPages; }

private:
    int mCurrentOffset = 0;
    int mCurrentPage = 0;
    int mTotalPages = 0;
    int mPerPage = 0;
    int mTotalObjects = 0;
};
