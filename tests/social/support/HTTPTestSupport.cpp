#include "HTTPTestSupport.h"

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
}  // namespace httptest
