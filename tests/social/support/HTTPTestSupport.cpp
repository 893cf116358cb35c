/*
 * Binds the recorders' C++ methods to the selector names a request uses for its delegate, and
 * builds gzip bodies for tests that serve compressed responses.
 */
#include "HTTPTestSupport.h"

#include <zlib.h>

namespace httptest {
NS_IMPLEMENT_CLASS(Recorder, NSObject,
    cls.method("requestStarted:", &Recorder::started);
    cls.method("requestReceivedResponseHeaders:", &Recorder::headers);
    cls.method("requestFinished:", &Recorder::finished);
    cls.method("requestFailed:", &Recorder::failed);
)
NS_IMPLEMENT_CLASS(DataRecorder, Recorder,
    cls.method("request:didReceiveData:", &DataRecorder::data);
)

std::string gzipped(const std::string& text) {
    z_stream z{};
    // Window bits of 31 are 15 for the largest window plus 16, which makes zlib write a gzip
    // wrapper instead of a zlib one.
    deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace httptest
