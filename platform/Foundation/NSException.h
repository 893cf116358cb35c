#pragma once
// One exception type, with a name and a reason. Programming-error assertions
// raise it with the name "NSInternalInconsistencyException" and carry the
// function, the source file (project-relative, without extension, such as
// libs/GameEngine/libs/scene2d/CCNode), the line and the message.
#include <exception>
#include <string>

#include "Foundation/NSStringFormat.h"

extern const char* const NSInternalInconsistencyException;
extern const char* const NSInvalidArgumentException;
extern const char* const NSRangeException;
extern const char* const NSGenericException;
extern const char* const NSUnknownKeyException;

class NSException : public std::exception {
public:
    NSException(std::string name, std::string reason) : name_(std::move(name)), reason_(std::move(reason)) {}

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

    // Where an assertion failed; empty and 0 for other exceptions.
    const std::string& function() const { return function_; }
    const std::string& file() const { return file_; }
    int line() const { return line_; }

    [[noreturn]] static void raise(const std::string& name, const std::string& reason);
    template <class... A>
    [[noreturn]] static void raiseFormat(const std::string& name, const char* fmt, const A&... args) {
        raise(name, NSFormat(fmt, args...));
    }

    // The assertion handler: logs "*** Assertion failure in FUNCTION, FILE:LINE"
    // and raises.
    [[noreturn]] static void assertionFailure(const char* function, const char* file, int line,
                                              std::string message);

    // Installs a terminate handler that logs an uncaught NSException
    // ("*** Terminating app due to uncaught exception 'NAME', reason: 'REASON'")
    // and exits with status 1.
    static void installUncaughtHandler();
    // The same report, for a top level that caught the exception itself.
    static void reportUncaught(const std::exception& e);

private:
    std::string name_;
    std::string reason_;
    std::string function_;
    std::string file_;
    int line_ = 0;
};

// Assertions are always active.
#define NSAssert(cond, ...)                                                                      \
    do {                                                                                         \
        if (!(cond)) [[unlikely]]                                                                \
            NSException::assertionFailure(__func__, __FILE__, __LINE__, NSFormat(__VA_ARGS__));  \
    } while (0)

#define NSCAssert NSAssert

#define NSParameterAssert(cond)                                                          \
    do {                                                                                 \
        if (!(cond)) [[unlikely]]                                                        \
            NSException::assertionFailure(__func__, __FILE__, __LINE__,                  \
                                          "Invalid parameter not satisfying: " #cond);   \
    } while (0)

#define NSCParameterAssert NSParameterAssert
