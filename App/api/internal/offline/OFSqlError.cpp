/*
 * Moves the by-value strings into the base class and the fields, so text built at the throw site
 * is not copied a second time.
 */
#include "OFSqlError.h"

OFSqlError::OFSqlError(std::string reason, std::string queryString, std::string message, std::string parameterName,
                       std::string columnName, int resultCode)
    : NSException(kName, std::move(reason)),
      mQueryString(std::move(queryString)),
      mMessage(std::move(message)),
      mParameterName(std::move(parameterName)),
      mColumnName(std::move(columnName)),
      mResultCode(resultCode) {}
