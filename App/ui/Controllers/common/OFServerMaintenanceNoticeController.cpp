/*
 * Turns a server's reply into the message of a dead-end screen. The factory first looks for a
 * notice element in the reply read as XML, and failing that reduces the raw bytes to plain text
 * with pageText, which walks the page once from start to end.
 */
#include "OFServerMaintenanceNoticeController.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "Foundation/NSData.h"
#include "OFXmlElement.h"
#include "UIKit/UIFont.h"

NS_IMPLEMENT_CLASS(OFServerMaintenanceNoticeController, OFDeadEndErrorController)

OFServerMaintenanceNoticeController* OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(
    const NSData* data) {
    auto* controller = loadNamed<OFServerMaintenanceNoticeController>("ServerMaintenanceNotice");
    if (!controller) return nullptr;
    OFXmlElement* root = data ? OFXmlElement::elementWithData(data) : nullptr;
    OFXmlElement* notice = root ? root->getChildWithName("server_interruption_notice") : nullptr;
    // A missing or empty reply sets no message, but the screen is still returned.
    if (notice && notice->value()) controller->setMessage(*notice->value());
    else if (data && data->length()) controller->setMessage(pageText(std::string(static_cast<const char*>(data->bytes()), data->length())));
    return controller;
}

// An HTML page as the text a reader sees: tags and scripts dropped, the
// common entities decoded, runs of white space made one space. Nothing in
// it is ever evaluated.
std::string OFServerMaintenanceNoticeController::pageText(const std::string& html) {
    std::string text;
    bool space = false;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const bool script = html.compare(i, 7, "<script") == 0 || html.compare(i, 6, "<style") == 0;
            const std::size_t close = script ? html.find(html.compare(i, 7, "<script") == 0 ? "</script>" : "</style>", i)
                                             : std::string::npos;
            // For a script or style block the search starts at its closing tag, so the code in
            // between never reaches the text.
            const std::size_t end = html.find('>', close == std::string::npos ? i : close);
            // A tag that is never closed ends the page; the text gathered so far is kept.
            if (end == std::string::npos) break;
            i = end + 1;
            // A tag separates words like white space does: "a<br>b" becomes "a b".
            space = true;
            continue;
        }
        static const std::pair<const char*, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
        char c = html[i];
        std::size_t used = 1;
        for (const auto& [name, value] : entities)
            if (html.compare(i, std::strlen(name), name) == 0) {
                c = value;
                used = std::strlen(name);
                break;
            }
        // Skips the whole entity, so nothing is decoded twice: "&amp;lt;" gives the text "&lt;".
        i += used;
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        // The space is written only ahead of a further visible character, so the text neither
        // starts nor ends with one: "<p>Back   soon</p>" gives "Back soon".
        if (space && !text.empty()) text += ' ';
        space = false;
        text += c;
    }
    return text;
}

void OFServerMaintenanceNoticeController::viewWillAppear(bool animated) {
    OFDeadEndErrorController::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(true);
    setTitle("Maintenance");
    if (messageView()) messageView()->setFont(UIFont::systemFontOfSize(14));
}
