#pragma once
// What an interrupt target group passes on: anything that can be muted and
// enabled (the sound engine, its sources, the audio manager, long-audio
// channels).
class CDAudioInterruptProtocol {
public:
    virtual ~CDAudioInterruptProtocol() = default;
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};
