#pragma once
// A text for the markup parser made of stretches: markup, whose tags are
// read, and plain data (a player's name, a game's title), whose characters
// are shown as they stand. No character of plain data opens, closes or
// delimits a tag, whatever it is, so data cannot change the look of the
// text around it. Indices count UTF-16 units.
#include <string>
#include <string_view>
#include <vector>

class OFMarkupText {
public:
    OFMarkupText() = default;
    // All markup.
    explicit OFMarkupText(std::string_view markup) { appendMarkup(markup); }

    OFMarkupText& appendMarkup(std::string_view markup);
    OFMarkupText& appendPlainText(std::string_view text);

    const std::u16string& units() const { return units_; }
    // Whether the unit came from plain data.
    bool isPlain(size_t index) const { return plain_[index]; }
    size_t length() const { return units_.size(); }

private:
    std::u16string units_;
    std::vector<bool> plain_;
};
