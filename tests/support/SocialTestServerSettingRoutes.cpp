/*
 * Serves the settings screen from sections laid out by the test and records each save the client
 * attempts. The test and both handlers share one SettingRoutes object, guarded by its lock: a
 * layout set by the test appears in the next GET, and an accepted POST changes the stored row that
 * later reads return. The handlers hold the object by shared pointer, so it lives on if the test
 * drops its own.
 */
#include "SocialTestServerSettingRoutes.h"

#include <utility>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;
constexpr const char* kPath = "/users/@me/settings.xml";

// The controller name alone decides the kind: a row that has one is written as a screen link, and
// its key, value and type are left out.
std::string rowXml(const SettingRoutes::Row& row) {
    if (!row.controllerName.empty())
        return "<user_setting_push_controller>" + E::element("id", row.id) +
               E::element("controller_name", row.controllerName) + E::element("setting_title", row.settingTitle) +
               E::element("selector_to_call", row.selectorToCall) + "</user_setting_push_controller>";
    return "<user_setting>" + E::element("id", row.id) + E::element("key", row.key) + E::element("name", row.name) +
           E::element("value", row.value) + E::element("value_type", row.valueType) + "</user_setting>";
}
}  // namespace

void SettingRoutes::setSections(std::vector<Section> sections) {
    std::lock_guard<std::mutex> guard(lock_);
    // Replaces the whole layout, including values saved so far; the log of saves stays.
    sections_ = std::move(sections);
}

std::string SettingRoutes::value(const std::string& id) const {
    std::lock_guard<std::mutex> guard(lock_);
    // The first row with the id wins if several sections repeat it.
    for (const Section& s : sections_)
        for (const Row& r : s.rows)
            if (r.id == id) return r.value;
    return "";
}

std::vector<SettingRoutes::Save> SettingRoutes::saves() const {
    std::lock_guard<std::mutex> guard(lock_);
    return saves_;
}

void SettingRoutes::setRefuseSaves(bool refuse) {
    std::lock_guard<std::mutex> guard(lock_);
    refuseSaves_ = refuse;
}

void SettingRoutes::refuseSavesWith(SocialTestServer::Reply refusal) {
    std::lock_guard<std::mutex> guard(lock_);
    // The switch and the answer change under one lock, so no save can meet the new refusal half
    // set. The answer stays in place if refusals are turned off and on again.
    refuseSaves_ = true;
    refusal_ = std::move(refusal);
}

std::shared_ptr<SettingRoutes> installSettingRoutes(SocialTestServer& server) {
    auto state = std::make_shared<SettingRoutes>();

    server.route("GET", kPath, [state](const Request&, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock_);
        // A reply of sections needs one at least: none is an empty list.
        if (state->sections_.empty()) return Reply{200, E::list("user_settings", {})};
        std::vector<SocialTestServer::Section> sections;
        for (const SettingRoutes::Section& s : state->sections_) {
            // The section's title also fills the second field of the server's section.
            SocialTestServer::Section out{s.title, s.title, {}, ""};
            for (const SettingRoutes::Row& r : s.rows) out.elements.push_back(rowXml(r));
            sections.push_back(out);
        }
        return Reply{200, E::resourceSections(sections)};
    });

    server.route("POST", kPath, [state](const Request& r, const std::string&) {
        const std::string id = r.param("user_setting[id]");
        const std::string value = r.param("user_setting[value]");
        std::lock_guard<std::mutex> guard(state->lock_);
        // Logged before the refusal check, so saves() also shows attempts that were refused or
        // name an unknown id.
        state->saves_.push_back({id, value});
        if (state->refuseSaves_) return state->refusal_;
        for (SettingRoutes::Section& s : state->sections_)
            for (SettingRoutes::Row& row : s.rows)
                if (row.id == id && row.controllerName.empty()) {
                    // Changes the stored row through the reference, so value() and the next GET
                    // see it.
                    row.value = value;
                    return Reply{200, E::list("user_settings", {rowXml(row)})};
                }
        // Reached for unknown ids and also for rows that open a screen, since those hold no value
        // to save.
        return Reply{404, "<error>no such setting</error>"};
    });
    return state;
}
