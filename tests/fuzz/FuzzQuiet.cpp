// Linked into every fuzz target. A fuzzer runs millions of bad inputs: what
// the code under test (ours through the log, the sound decoders' straight to
// standard error) says about each would drown the fuzzer's own report. The
// fuzzer is told to close the target's standard error; its own report and the
// sanitizers' still reach the terminal.
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/NSLog.h"

namespace {
const bool g_quiet = (NSLogSetSink([](const std::string&) {}), true);
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0) return 0;
    static std::vector<char*> args;
    static char quiet[] = "-close_fd_mask=2";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, quiet);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}
