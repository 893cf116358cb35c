/*
 * Keeps two compression settings in process-wide atomics, which any thread may set or read; unlike
 * one-way switches, both can be turned back off.
 */
#include "OFCompressableData.h"

#include <atomic>

namespace {
std::atomic<bool> g_disable{false};
std::atomic<bool> g_verbose{false};
}  // namespace

void OFCompressableData::setDisableCompression(bool disable) { g_disable = disable; }
void OFCompressableData::setVerbose(bool verbose) { g_verbose = verbose; }
bool OFCompressableData::disableCompression() { return g_disable; }
bool OFCompressableData::verbose() { return g_verbose; }
