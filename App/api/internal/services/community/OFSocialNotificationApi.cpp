/*
 * Keeps one process-wide delegate and one custom URL behind a single mutex, and links the game
 * with the dashboard's send screen. A post leaves through sendWithPrepopulatedText, which adds the
 * URL stored at that moment, so setCustomUrl has to come first. The result returns through
 * sendSuccess or sendFailure to the delegate set by then, or to nobody if there is none.
 */
#include "OFSocialNotificationApi.h"

#include <mutex>

#include "OFRequestHandlesForModule.h"
#include "VuzoVedev.h"

namespace {
std::mutex g_socialNotificationApiLock;
OFSocialNotificationApiDelegate* g_socialNotificationApiDelegate = nullptr;
std::string g_customUrl;
}  // namespace

NS_IMPLEMENT_CLASS(OFSocialNotificationApi, NSObject)

void OFSocialNotificationApi::setDelegate(OFSocialNotificationApiDelegate* delegate) {
    {
        std::lock_guard<std::mutex> guard(g_socialNotificationApiLock);
        g_socialNotificationApiDelegate = delegate;
    }
    // Runs after the guard's block has closed: std::mutex is not recursive, so code reached from
    // here could not take the lock again while it was held.
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFSocialNotificationApiDelegate* OFSocialNotificationApi::delegate() {
    std::lock_guard<std::mutex> guard(g_socialNotificationApiLock);
    return g_socialNotificationApiDelegate;
}

void OFSocialNotificationApi::setCustomUrl(const std::string& url) {
    std::lock_guard<std::mutex> guard(g_socialNotificationApiLock);
    g_customUrl = url;
}

std::string OFSocialNotificationApi::customUrl() {
    std::lock_guard<std::mutex> guard(g_socialNotificationApiLock);
    // Returned by value, so the copy is made under the lock and a later setCustomUrl cannot change
    // it in the reader's hands.
    return g_customUrl;
}

void OFSocialNotificationApi::sendWithPrepopulatedText(const std::string& text, const std::string& originalMessage,
                                                       const std::string& imageName) {
    VuzoVedev::launchDashboardWithSocialNotificationWithPrepopulatedText(text, originalMessage, imageName, customUrl());
}

void OFSocialNotificationApi::sendSuccess() {
    // delegate() has released the lock by the time the callback runs, so the delegate may call
    // setDelegate from inside it.
    if (auto* d = delegate()) d->didSendSocialNotification();
}

void OFSocialNotificationApi::sendFailure() {
    if (auto* d = delegate()) d->didFailSendSocialNotification();
}
