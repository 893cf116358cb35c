#pragma once
// What the offline store raises when SQLite refuses a statement: the name is
// always "SQL Error"; the reason says which step failed, and the fields carry
// what the log lines name.
#include <string>

#include "Foundation/NSException.h"

class OFSqlError : public NSException {
public:
    static constexpr const char* kName = "SQL Error";

    OFSqlError(std::string reason, std::string queryString, std::string message, std::string parameterName = {},
               std::string columnName = {}, int resultCode = 0);

    const std::string& queryString() const { return mQueryString; }
    const std::string& message() const { return mMessage; }
    const std::string& parameterName() const { return mParameterName; }
    const std::string& columnName() const { return mColumnName; }
    int resultCode() const { return mResultCode; }

private:
    std::string mQueryString, mMessage, mParameterName, mColumnName;
    int mResultCode = 0;
};
