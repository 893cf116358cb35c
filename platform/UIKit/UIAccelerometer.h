#pragma once
// The shared accelerometer: one delegate at a time receives readings. There is
// no sensor here; tests and tools feed readings with `deliver`.
#include "Foundation/NSObject.h"

class UIAccelerometer;

class UIAcceleration : public NSObject {
    NS_CLASS(UIAcceleration, NSObject)
    static UIAcceleration* accelerationWithX(double x, double y, double z, double timestamp);
    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    double timestamp() const { return timestamp_; }

private:
    double x_ = 0, y_ = 0, z_ = 0, timestamp_ = 0;
};

class UIAccelerometerDelegate {
public:
    virtual ~UIAccelerometerDelegate() = default;
    virtual void accelerometerDidAccelerate(UIAccelerometer*, UIAcceleration*) {}
};

class UIAccelerometer : public NSObject {
    NS_CLASS(UIAccelerometer, NSObject)
    static UIAccelerometer* sharedAccelerometer();

    // Not retained, as on the platform.
    UIAccelerometerDelegate* delegate() const { return delegate_; }
    void setDelegate(UIAccelerometerDelegate* delegate) { delegate_ = delegate; }
    double updateInterval() const { return updateInterval_; }
    void setUpdateInterval(double seconds) { updateInterval_ = seconds; }

    // Hands one reading to the delegate, if there is one.
    void deliver(double x, double y, double z, double timestamp);

private:
    UIAccelerometerDelegate* delegate_ = nullptr;
    double updateInterval_ = 0.1;
};
