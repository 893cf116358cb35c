#pragma once
// The game's own bundle in a scratch folder, every resource linked in, with
// the client's settings file (naming its server) written beside them; and the
// home of a player who approved the network on an earlier start.
#include <filesystem>
#include <fstream>
#include <string>

#include "TestPaths.h"

class ScratchGameBundle {
public:
    // The bundle lives in `scratch`/bundle and goes with it.
    explicit ScratchGameBundle(const ScratchDir& scratch) : path_(scratch.file("bundle")) {
        namespace fs = std::filesystem;
        fs::create_directories(path_);
        for (const auto& entry : fs::directory_iterator(resources()))
            fs::create_symlink(entry.path(), fs::path(path_) / entry.path().filename());
    }
    // Written in the bundle's own folder, never through a link into the sources.
    void pointClientAt(const std::string& serverUrl) const {
        std::ofstream(path_ + "/vuzovedev_internal_settings.xml")
            << "<config><environment-release><server-url>" << serverUrl
            << "</server-url></environment-release></config>\n";
    }
    const std::string& path() const { return path_; }
    // BIRD_RESOURCES for the game's process.
    std::string environment() const { return "BIRD_RESOURCES=" + path_; }
    static std::filesystem::path resources() { return std::filesystem::path(BIRD_SOURCE_DIR) / "resources"; }

    // The player's answer to the network question, as the game stores it.
    static void approveNetworkIn(const std::string& home) {
        std::filesystem::create_directories(home + "/Library/Preferences");
        std::ofstream(home + "/Library/Preferences/BirdGame.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<plist version=\"1.0\"><dict>"
               "<key>VuzoVedevUserOptionUserRivorApproval</key><string>YES</string>"
               "</dict></plist>\n";
    }

private:
    std::string path_;
};
