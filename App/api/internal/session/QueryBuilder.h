#pragma once
// Flattened arguments as a query string ("k=v&k2=v2"), keys and values
// percent-escaped.
#include <string>

#include "OFXPArgBuilder.h"

class QueryBuilder : public OFXPArgBuilder {
public:
    void addArgument(NSObject* value, const std::string& key) override;
    // "" when nothing was added.
    const std::string& queryString() const { return accum_; }
    bool empty() const { return accum_.empty(); }

    // The escaping of one key or value.
    static std::string escape(const std::string& text);

private:
    std::string accum_;
};
