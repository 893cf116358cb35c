#pragma once
// Where this build's sources and programs are. Only BuildPaths.cpp names the
// folders, so that no other object of the tests and benchmarks depends on
// where the tree was cloned: a compiler cache then serves every clone.
// BIRD_SOURCE_DIR, BIRD_BINARY_DIR and the programs' paths (BIRDGAME_PATH
// and the like) are macros over these, given by the build.

// The project's root and the build folder, absolute.
const char* birdSourceDir();
const char* birdBinaryDir();
// A file of the build folder, by its path inside it; the string lives as long
// as the program.
const char* birdBuildPath(const char* relative);
