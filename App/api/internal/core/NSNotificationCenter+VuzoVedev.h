#pragma once
// Posting on the main thread for the whole client: the notification is
// delivered to the default centre's observers on the main thread, and a
// poster on another thread waits until they have all run (on the main thread
// itself it posts at once).
//
// While the client shuts down, the main thread may be waiting for a worker
// that is itself waiting here: OFMainThreadPostsBeginShutdown releases every
// pending wait, and until OFMainThreadPostsEndShutdown posters do not wait
// (their notifications are still delivered when the main loop runs).
#include <string>

class NSDictionary;
class NSObject;
class NSNotification;

void OFPostNotificationOnMainThread(NSNotification* notification);
void OFPostNotificationOnMainThreadName(const std::string& name, NSObject* object, NSDictionary* userInfo = nullptr);

void OFMainThreadPostsBeginShutdown();
void OFMainThreadPostsEndShutdown();
// How many posters are waiting now (tests).
int OFMainThreadPostsWaiting();

