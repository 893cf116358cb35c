// The reply head read line by line: what each status line and field line
// leaves behind, and how fields are found again by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OFHTTPResponseHead.h"

namespace {
using State = OFHTTPResponseHead::State;

// Feeds every line in order and ignores the state each addLine returns, so callers see only the
// final one. A head refused part-way must therefore stay Invalid through the lines that follow.
OFHTTPResponseHead headOf(const std::vector<std::string>& lines) {
    OFHTTPResponseHead head;
    for (const auto& line : lines) head.addLine(line);
    return head;
}
}  // namespace

TEST(OFHTTPResponseHead, StatusLines) {
    struct Case {
        const char* line;
        State state;
        int status;
        // Major number times ten plus the minor: HTTP/1.0 gives 10, and HTTP/2 gives 20 with or
        // without its ".0".
        int version;
    };
    // A status has exactly three digits and 099 is too low, while the reason text may be missing,
    // as in "HTTP/2 204".
    const Case cases[] = {
        {"HTTP/1.1 200 OK", State::Fields, 200, 11},
        {"HTTP/1.0 404 Not Found", State::Fields, 404, 10},
        {"HTTP/2 204", State::Fields, 204, 20},
        {"HTTP/2.0 301 Moved", State::Fields, 301, 20},
        {"HTTP/1.1 100 Continue", State::Fields, 100, 11},
        {"HTTP/1.1 099 Low", State::Invalid, 0, 11},
        {"HTTP/1.1 2000 Long", State::Invalid, 0, 11},
        {"HTTP/1.1 20", State::Invalid, 0, 11},
        {"HTTP/1.1 2x0 Bad", State::Invalid, 0, 11},
        {"HTTP/3 200", State::Invalid, 0, 0},
        {"HTTP/1.1", State::Invalid, 0, 0},
        {"ICY 200 OK", State::Invalid, 0, 0},
        {"", State::Invalid, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh head for each case, because only the first line added is read as a status line.
        OFHTTPResponseHead head;
        EXPECT_EQ(head.addLine(c.line), c.state) << c.line;
        // For refused lines only the state is compared; the status and version in those rows are
        // not checked.
        if (c.state != State::Fields) continue;
        EXPECT_EQ(head.statusCode(), c.status) << c.line;
        EXPECT_EQ(head.version(), c.version) << c.line;
        EXPECT_EQ(head.statusLine(), c.line);
    }
}

TEST(OFHTTPResponseHead, FieldsAreTrimmedFoldedAndFoundWithoutCase) {
    OFHTTPResponseHead head = headOf({
        "HTTP/1.1 200 OK",
        "Content-Type: \t text/plain; charset=utf-8  ",
        "X-Long:first part",
        " \t second part ",
        "Set-Cookie: a=1",
        "set-cookie: b=2",
        "Bad Name: ignored",
        "Tab\tName: ignored",
        "Blanks: \t \t",
        ": no name",
        "no colon at all",
        "Empty:",
        "Content-Length-Extra: 7",
        "Vary: Accept",
        "Vary: Origin",
    });
    // The malformed lines above are dropped without making the head Invalid.
    ASSERT_EQ(head.state(), State::Fields);
    EXPECT_EQ(head.addLine(""), State::Complete);
    EXPECT_TRUE(head.isComplete());

    EXPECT_EQ(head.field("content-type"), "text/plain; charset=utf-8");
    // The folded line is trimmed and joined to the value before it with one space.
    EXPECT_EQ(head.field("X-LONG"), "first part second part");
    EXPECT_EQ(head.field("Empty"), "");
    // field() gives an empty string both for an empty value and for an absent name, so only
    // hasField() tells them apart.
    EXPECT_TRUE(head.hasField("blanks"));
    EXPECT_EQ(head.field("Blanks"), "");
    EXPECT_FALSE(head.hasField("Tab\tName"));
    EXPECT_TRUE(head.hasField("EMPTY"));
    // A name that only begins like a present one is absent.
    EXPECT_EQ(head.field("Content-Length"), "");
    EXPECT_FALSE(head.hasField("Content-Length"));
    EXPECT_FALSE(head.hasField("Content-Typ"));
    EXPECT_FALSE(head.hasField("Bad Name"));
    EXPECT_EQ(head.allValues("SET-COOKIE"), (std::vector<std::string>{"a=1", "b=2"}));
    // Fourteen lines follow the status line: one folds into X-Long and four are dropped (two names
    // with blanks inside, one empty name, one without a colon), which leaves nine.
    ASSERT_EQ(head.fields().size(), 9u);
    // Joined only with fields spelled exactly alike.
    EXPECT_EQ(head.joinedValue(2), "a=1");
    // The name finds its first field without regard to case, and that field's own spelling decides
    // what is joined: "Set-Cookie" leaves out "set-cookie: b=2", while the two "Vary" fields
    // match.
    EXPECT_EQ(head.joinedValue("SET-COOKIE"), "a=1");
    EXPECT_EQ(head.joinedValue("vary"), "Accept, Origin");
    EXPECT_EQ(head.joinedValue("Varies"), "");

    // Lines after the empty one change nothing.
    EXPECT_EQ(head.addLine("Late: 1"), State::Complete);
    EXPECT_FALSE(head.hasField("Late"));
}

TEST(OFHTTPResponseHead, RefusedHeads) {
    // A folded line with no field before it.
    EXPECT_EQ(headOf({"HTTP/1.1 200 OK", " folded"}).state(), State::Invalid);
    // Over 256 KiB in all.
    std::vector<std::string> big = {"HTTP/1.1 200 OK"};
    // About 1,005 bytes a line, so 300 lines pass 262,144 bytes while staying well under the field
    // limit.
    for (int i = 0; i < 300; ++i) big.push_back("X-" + std::to_string(i) + ": " + std::string(1000, 'v'));
    EXPECT_EQ(headOf(big).state(), State::Invalid);
    // Over 1000 fields.
    std::vector<std::string> many = {"HTTP/1.1 200 OK"};
    // At most seven bytes a line, so only the number of fields can refuse this head; repeated
    // names count separately.
    for (int i = 0; i < 1100; ++i) many.push_back("F: " + std::to_string(i));
    EXPECT_EQ(headOf(many).state(), State::Invalid);
}

TEST(OFHTTPResponseHead, ConnectionReuse) {
    struct Case {
        const char* status;
        std::vector<std::string> fields;
        bool reusable;
        double timeout;  // -1: left as it was
    };
    // With Keep-Alive present, max=6 allows reuse but max=5 or no max does not, and a refusal
    // leaves the timeout unwritten even when the field names one.
    const Case cases[] = {
        {"HTTP/1.1 200 OK", {}, true, -1},
        {"HTTP/1.1 200 OK", {"Connection: Close"}, false, -1},
        {"HTTP/1.0 200 OK", {}, false, -1},
        {"HTTP/1.0 200 OK", {"Connection: Keep-Alive"}, true, -1},
        {"HTTP/1.1 200 OK", {"Keep-Alive: timeout=5, max=100"}, true, 5},
        {"HTTP/1.1 200 OK", {"keep-alive: Timeout=7, MAX=6"}, true, 7},
        {"HTTP/1.1 200 OK", {"Keep-Alive: timeout=5, max=5"}, false, -1},
        {"HTTP/1.1 200 OK", {"Keep-Alive: timeout=5"}, false, -1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = {c.status};
        lines.insert(lines.end(), c.fields.begin(), c.fields.end());
        // The empty line completes the head before reuse is asked about.
        lines.push_back("");
        OFHTTPResponseHead head = headOf(lines);
        double timeout = -1;
        // The first field is added to the message because the status lines repeat; the check keeps
        // fields[0] off an empty list.
        EXPECT_EQ(head.connectionReusable(&timeout), c.reusable) << c.status << " " << (c.fields.empty() ? "" : c.fields[0]);
        EXPECT_EQ(timeout, c.timeout) << c.status << " " << (c.fields.empty() ? "" : c.fields[0]);
    }
}
