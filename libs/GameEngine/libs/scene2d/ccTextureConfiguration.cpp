/*
 * Keeps the source of the texture facts in one atomic pointer: each call loads it once, so a query
 * replaced on another thread cannot turn null between the test and the call.
 */
#include "ccTextureConfiguration.h"

#include <atomic>

#include "CCConfiguration.h"

namespace {
std::atomic<CCTextureDeviceFactsQuery> g_query{nullptr};
}  // namespace

CCTextureDeviceFacts ccTextureDeviceFacts() {
    if (CCTextureDeviceFactsQuery query = g_query.load()) return query();
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    CCTextureDeviceFacts facts;
    facts.maxTextureSize = conf->maxTextureSize();
    facts.supportsPVRTC = conf->supportsPVRTC();
    facts.supportsBGRA8888 = conf->supportsBGRA8888();
    facts.OSVersion = conf->OSVersion();
    return facts;
}

void ccSetTextureDeviceFactsQuery(CCTextureDeviceFactsQuery query) { g_query.store(query); }
