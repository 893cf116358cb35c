#pragma once
// What a tap on a banner could do. No banner sends these yet: they are
// standalone actions.
class OFNotificationInputResponse {
public:
    virtual ~OFNotificationInputResponse() = default;
    virtual void respondToInput() = 0;
};
