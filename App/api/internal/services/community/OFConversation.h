/*
 * Holds what a conversation list needs: the other player, the subject, the time of the last
 * message and the message count. Date and count can be set typed or as text; the text forms serve
 * the field map, which names them as its setters and getters. Until a value is set, the count is 0
 * and the subject empty.
 */
#pragma once
// An instant-message conversation ("conversation") with one other player.
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSDate.h"
#include "OFResource.h"
#include "OFUser.h"
#include "VuzoVedev.h"

class OFConversation : public OFResource {
    NS_CLASS(OFConversation, OFResource)

    static std::string getResourceName() { return "conversation"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& subject() const { return mSubject; }
    void setSubject(const std::string& v) { mSubject = v; }
    NSDate* lastMessageAt() const { return mLastMessageAt; }
    void setLastMessageAt(NSDate* v) { mLastMessageAt = v; }
    void setLastMessageAtFromString(const std::string& v) { mLastMessageAt = dateFromString(v); }
    std::string lastMessageAtAsString() const { return stringFromDate(mLastMessageAt); }
    int messageCount() const { return mMessageCount; }
    void setMessageCount(int v) { mMessageCount = v; }
    void setMessageCountFromString(const std::string& v) { mMessageCount = intFromString(v); }
    std::string getMessageCountAsString() const { return std::to_string(mMessageCount); }
    OFUser* otherUser() const { return mOtherUser; }
    void setOtherUser(OFUser* v) { mOtherUser = v; }
    // Whichever of the two users is not the signed-in player.
    void setOtherUserUnlessLocal(OFUser* user);

private:
    // Filled from replies through setOtherUserUnlessLocal; setOtherUser skips that test and stores
    // what it is given, null or the signed-in player included.
    Ref<OFUser> mOtherUser;
public:

private:
    std::string mSubject;
    Ref<NSDate> mLastMessageAt;
    int mMessageCount = 0;
};
