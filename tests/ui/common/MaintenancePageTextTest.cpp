// The maintenance reply's HTML page as the notice screen shows it: the text a
// reader sees, nothing of it evaluated, and nothing lost or crashed on a page
// that is cut short.
#include <gtest/gtest.h>

#include <string>

#include "OFServerMaintenanceNoticeController.h"

TEST(MaintenancePageText, TagsScriptsEntitiesAndCutPages) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"<html><body><h1>Down</h1><p>Back   at\n6 pm</p></body></html>", "Down Back at 6 pm"},
        {"<p>%s %n %@ &amp; &lt;b&gt; &quot;x&quot;</p>", "%s %n %@ & <b> \"x\""},
        {"<head><script>alert('%n')</script><style>p{color:red}</style></head>Soon", "Soon"},
        {"Soon <b", "Soon"},                 // a tag cut short ends the text
        {"<script>never closed", "never closed"},  // shown, never run
        {"", ""},
        {"&unknown; &amp", "&unknown; &amp"},
    };
    for (const Case& c : cases) EXPECT_EQ(OFServerMaintenanceNoticeController::pageText(c.html), c.text) << c.html;
}
