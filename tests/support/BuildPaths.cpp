#include "BuildPaths.h"

#include <deque>
#include <mutex>
#include <string>

const char* birdSourceDir() { return BIRD_ABSOLUTE_SOURCE_DIR; }

const char* birdBinaryDir() { return BIRD_ABSOLUTE_BINARY_DIR; }

const char* birdBuildPath(const char* relative) {
    // A deque never moves what it holds, so the pointers handed out stay valid.
    static std::mutex lock;
    static std::deque<std::string> paths;
    const std::string path = std::string(BIRD_ABSOLUTE_BINARY_DIR) + "/" + relative;
    std::lock_guard<std::mutex> hold(lock);
    for (const std::string& known : paths)
        if (known == path) return known.c_str();
    return paths.emplace_back(path).c_str();
}
