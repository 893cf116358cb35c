/*
 * Holds what the server tells about a message: its sender, text and date, and the game the sender
 * is playing. The setters are called by name through the field table in dataDictionary, while the
 * client reads the values through the getters.
 */
#pragma once
// One line of a chat room ("chat_message"). Read only.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "OFUser.h"

class OFChatMessage : public OFResource {
    NS_CLASS(OFChatMessage, OFResource)

    static std::string getResourceName() { return "chat_message"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_chat_message_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    OFUser* user() const { return mUser; }
    void setUser(OFUser* v) { mUser = v; }
    const std::string& message() const { return mMessage; }
    void setMessage(const std::string& v) { mMessage = v; }
    const std::string& date() const { return mDate; }
    void setDate(const std::string& v) { mDate = v; }
    const std::string& playerCurrentGameIconUrl() const { return mPlayerCurrentGameIconUrl; }
    void setPlayerCurrentGameIconUrl(const std::string& v) { mPlayerCurrentGameIconUrl = v; }
    bool doesLocalPlayerOwnGame() const { return mDoesLocalPlayerOwnGame; }
    void setDoesLocalPlayerOwnGame(bool v) { mDoesLocalPlayerOwnGame = v; }
    // The reply carries text, so the field table uses this setter and not the bool one.
    void setDoesLocalPlayerOwnGameFromString(const std::string& v) { mDoesLocalPlayerOwnGame = boolFromString(v); }
    // Gives "1" or "0", not the "true" or "false" that OFAnnouncement writes for its flags.
    std::string getDoesLocalPlayerOwnGameAsString() const { return mDoesLocalPlayerOwnGame ? "1" : "0"; }

private:
    // Held by reference count, so the sender lives at least as long as the message; null until
    // setUser is called.
    Ref<OFUser> mUser;
    std::string mMessage;
    // Kept as the server's text and not parsed into a date.
    std::string mDate;
    std::string mPlayerCurrentGameIconUrl;
    bool mDoesLocalPlayerOwnGame = false;
};
