#pragma once
// A small JSON reader for the social server's world file
// (SocialTestServerJson.cpp): objects keep their keys in the order written.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SocialJson {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // Throws std::runtime_error naming the line of the first fault.
    static SocialJson parse(const std::string& text);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    // A member of an object (a null value when absent or not an object).
    const SocialJson& operator[](const std::string& key) const;
    // The elements of an array (none when not an array).
    const std::vector<SocialJson>& items() const { return items_; }
    // The members of an object, in order.
    const std::vector<std::pair<std::string, SocialJson>>& members() const { return members_; }
    // The value as text: a string as it is, a number as written, true/false; "" for the rest
    // or `fallback` when null.
    std::string text(const std::string& fallback = "") const;
    double number(double fallback = 0) const;
    long long integer(long long fallback = 0) const;
    bool boolean(bool fallback = false) const;

private:
    Kind kind_ = Kind::Null;
    std::string scalar_;  // a string's value, a number's or a bool's text
    std::vector<SocialJson> items_;
    std::vector<std::pair<std::string, SocialJson>> members_;
    friend class SocialJsonReader;
};
