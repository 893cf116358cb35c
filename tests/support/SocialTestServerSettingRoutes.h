#pragma once
// The player's settings as the settings screen reads and saves them
// (SocialTestServerSettingRoutes.cpp), in titled sections. A test installs
// them on its server (they take the place of the service routes' flat
// settings) and lays out the sections.
//
//   GET  /users/@me/settings.xml   the sections, each with its on/off settings
//                                  ("user_setting") and rows that open a screen
//                                  ("user_setting_push_controller"); with no
//                                  section, an empty list
//   POST /users/@me/settings.xml   user_setting[id], user_setting[value]: stores
//                                  the value; 404 for an unknown id, and while
//                                  saves are refused the refusal (500 unless
//                                  a test gives another)
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class SettingRoutes {
public:
    struct Row {
        std::string id, key, name, value;
        std::string valueType = "bool";
        // A row that opens a screen when controllerName is set.
        std::string controllerName, settingTitle, selectorToCall;
    };
    struct Section {
        std::string title;
        std::vector<Row> rows;
    };
    struct Save {
        std::string id, value;
    };

    void setSections(std::vector<Section> sections);
    // The stored value of the setting ("" for none).
    std::string value(const std::string& id) const;
    // Every save asked for, refused ones too, in order.
    std::vector<Save> saves() const;
    void setRefuseSaves(bool refuse);
    // Saves are refused with this answer from now on.
    void refuseSavesWith(SocialTestServer::Reply refusal);

private:
    friend std::shared_ptr<SettingRoutes> installSettingRoutes(SocialTestServer& server);
    mutable std::mutex lock_;
    std::vector<Section> sections_;
    std::vector<Save> saves_;
    bool refuseSaves_ = false;
    SocialTestServer::Reply refusal_{500, "<error>try again later</error>"};
};

std::shared_ptr<SettingRoutes> installSettingRoutes(SocialTestServer& server);
