/*
 * Throws, logs and reports exceptions. An assertion failure is logged first, then thrown with its
 * location attached. Once installUncaughtHandler() has run, an exception that nobody catches ends
 * in terminateHandler(), which logs it through reportUncaught() and exits.
 */
#include "Foundation/NSException.h"

#include <cstdlib>
#include <cstring>

#include "Foundation/NSLog.h"

const char* const NSInternalInconsistencyException = "NSInternalInconsistencyException";
const char* const NSInvalidArgumentException = "NSInvalidArgumentException";
const char* const NSUnknownKeyException = "NSUnknownKeyException";
const char* const NSRangeException = "NSRangeException";
const char* const NSGenericException = "NSGenericException";

void NSException::raise(const std::string& name, const std::string& reason) { throw NSException(name, reason); }

void NSException::assertionFailure(const char* function, const char* file, int line, std::string message) {
    // The source file is reported without its extension, relative to the project.
    std::string path = file ? file : "";
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // Only a dot after the last slash starts an extension: "a/CCNode.cpp" becomes "a/CCNode",
    // while "a.b/CCNode" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    NSLog("*** Assertion failure in %s, %s:%d", function, path, line);
    NSException e(NSInternalInconsistencyException, std::move(message));
    e.function_ = function ? function : "";
    e.file_ = std::move(path);
    e.line_ = line;
    throw e;
}

void NSException::reportUncaught(const std::exception& e) {
    if (auto* ns = dynamic_cast<const NSException*>(&e))
        NSLog("*** Terminating app due to uncaught exception '%s', reason: '%s'", ns->name(), ns->reason());
    else
        NSLog("*** Terminating app due to uncaught exception, reason: '%s'", e.what());
}

namespace {
[[noreturn]] void terminateHandler() {
    // Null when terminate was called with no exception in flight; the process then exits without a
    // report.
    if (auto p = std::current_exception()) {
        try {
            // Rethrowing lets the catch clauses below sort the stored exception by type.
            std::rethrow_exception(p);
        } catch (const std::exception& e) {
            NSException::reportUncaught(e);
        } catch (...) {
            NSLog("*** Terminating app due to an uncaught exception of unknown type");
        }
    }
    // A terminate handler must not return; _Exit ends the process without running static
    // destructors or atexit handlers.
    std::_Exit(1);
}
}  // namespace

void NSException::installUncaughtHandler() { std::set_terminate(terminateHandler); }
