#pragma once
// Where flattened request arguments go: a form body or a query string.
// Dictionaries and arrays are flattened to bracketed names:
// {user: {name: a, tags: [x, y]}} gives user[name]=a, user[tags][]=x,
// user[tags][]=y, in the dictionaries' own order.
#include <string>

class NSObject;

class OFXPArgBuilder {
public:
    virtual ~OFXPArgBuilder() = default;
    virtual void addArgument(NSObject* value, const std::string& key) = 0;

    // Adds every entry of the value (a dictionary at the top) under its bracketed name.
    static void flatten(NSObject* value, const std::string& name, OFXPArgBuilder& builder);
};
