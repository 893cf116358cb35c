#pragma once
// The application's home folder, holding Documents/ and Library/. Chosen at
// start (--home DIR); by default BIRD_HOME, else $XDG_DATA_HOME/BirdGame, else
// ~/.local/share/BirdGame. The folders are made when first asked for.
#include <string>

std::string NSHomeDirectory();
void NSSetHomeDirectory(const std::string& path);
std::string NSDocumentsDirectory();
std::string NSLibraryDirectory();
std::string NSCachesDirectory();  // Library/Caches
std::string NSTemporaryDirectory();
