/*
 * Holds a server notice as plain strings, one for each field, the score and the show flag
 * included, so nothing is converted or range-checked here. The element name finds the class, the
 * field map fills it through the setters, and whoever shows the notice reads the getters.
 * Interpreting a value is left to that reader.
 */
#pragma once
// A notice the server attaches to any reply ("server_notification"): shown
// at once as a banner, never counted among the reply's resources. Its texts
// are plain text.
#include <string>

#include "OFResource.h"

class OFServerNotification : public OFResource {
    NS_CLASS(OFServerNotification, OFResource)

    static std::string getResourceName() { return "server_notification"; }
    // Forwards to the static version, which OFService::addKnownResource can call without an
    // instance.
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_server_notification_received"; }
    NSDictionary* dataDictionary() const override;
    OFService* service() const override;

// Pastes the name onto "m_", so (text, setText) needs a member m_text. The getter returns a
// reference into the object, which must not outlive it.
#define OF_SERVER_NOTIFICATION_FIELD(name, setter)                      \
    const std::string& name() const { return m_##name; }                \
    void setter(const std::string& value) { m_##name = value; }
    OF_SERVER_NOTIFICATION_FIELD(showDefaultNotification, setShowDefaultNotification)
    OF_SERVER_NOTIFICATION_FIELD(text, setText)
    OF_SERVER_NOTIFICATION_FIELD(detail, setDetail)
    OF_SERVER_NOTIFICATION_FIELD(backgroundDefaultImage, setBackgroundDefaultImage)
    OF_SERVER_NOTIFICATION_FIELD(backgroundImage, setBackgroundImage)
    OF_SERVER_NOTIFICATION_FIELD(iconDefaultImage, setIconDefaultImage)
    OF_SERVER_NOTIFICATION_FIELD(iconImage, setIconImage)
    OF_SERVER_NOTIFICATION_FIELD(statusDefaultImage, setStatusDefaultImage)
    OF_SERVER_NOTIFICATION_FIELD(statusImage, setStatusImage)
    OF_SERVER_NOTIFICATION_FIELD(score, setScore)
    OF_SERVER_NOTIFICATION_FIELD(inputTab, setInputTab)
    OF_SERVER_NOTIFICATION_FIELD(inputControllerName, setInputControllerName)
#undef OF_SERVER_NOTIFICATION_FIELD

private:
    // These start out empty, so an element the reply left out looks the same as one with no text.
    std::string m_showDefaultNotification, m_text, m_detail, m_backgroundDefaultImage, m_backgroundImage,
        m_iconDefaultImage, m_iconImage, m_statusDefaultImage, m_statusImage, m_score, m_inputTab,
        m_inputControllerName;
};
