#pragma once
// Threads. The main thread is the one that started the program.
#include <functional>
#include <string>

#include "Foundation/NSObject.h"

class NSThread {
public:
    static bool isMainThread();
    // Starts a detached thread that runs the task inside an autorelease pool.
    static void detachNewThread(std::function<void()> task, const std::string& name = "");
    // The same with a target and selector; target and argument are retained while it runs.
    static void detachNewThreadSelector(SEL selector, NSObject* target, NSObject* argument);
    static void sleepForTimeInterval(double seconds);
    // Name of the calling thread ("main" for the main thread).
    static std::string currentName();
    // Marks the calling thread as the main thread (a program whose main
    // thread is not the one that ran static initialisation).
    static void markMainThread();
};
