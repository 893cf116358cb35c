#pragma once
// The head of an HTTP response read line by line as it arrives: status line,
// then header fields up to the empty line. Folded lines continue the field
// before them; a head over 256 KiB or 1000 fields is refused.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class OFHTTPResponseHead {
public:
    enum class State { StatusLine, Fields, Complete, Invalid };

    // One line without its CR LF. Answers the state after it.
    State addLine(std::string_view line);
    State state() const { return state_; }
    bool isComplete() const { return state_ == State::Complete; }
    // A 1xx head was complete: start over for the next one.
    void reset() { *this = OFHTTPResponseHead(); }

    int statusCode() const { return status_; }
    // 10 for HTTP/1.0, 11 for HTTP/1.1, 20 for HTTP/2.
    int version() const { return version_; }
    const std::string& statusLine() const { return statusLine_; }
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    // The first value of a field, names without case; "" when absent.
    const std::string& field(std::string_view name) const;
    std::vector<std::string> allValues(std::string_view name) const;
    // Whether a field of the name (without case) is present.
    bool hasField(std::string_view name) const;
    // The value of the field at `index` and of every later field spelled
    // exactly as it is, joined by ", " in the order received.
    std::string joinedValue(std::size_t index) const;
    // The joined value of the first field of the name (without case); "" when absent.
    std::string joinedValue(std::string_view name) const;

    // Whether the text holds the word (ASCII letters compared without case).
    static bool containsWithoutCase(std::string_view text, std::string_view word);

    // The keep-alive decision: whether the connection may be reused and for
    // how long (seconds; `timeout` unchanged without a "Keep-Alive" timeout).
    bool connectionReusable(double* timeout) const;

private:
    // The index of the first field of the name (without case); the count when absent.
    std::size_t indexOf(std::string_view name) const;

    State state_ = State::StatusLine;
    int status_ = 0;
    int version_ = 0;
    std::string statusLine_;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::size_t bytes_ = 0;
};
