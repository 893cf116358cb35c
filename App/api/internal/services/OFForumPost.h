#pragma once
// A forum post or an instant message ("post"), as presence pushes it: its
// author, its body and whether it belongs to a private conversation. The
// forum screens' fields join it with the forums.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "OFUser.h"

class OFForumPost : public OFResource {
    NS_CLASS(OFForumPost, OFResource)

    static std::string getResourceName() { return "post"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "post_discovered"; }
    NSDictionary* dataDictionary() const override;

    OFUser* author() const { return mAuthor.get(); }
    void setAuthor(NSObject* user);
    const std::string& body() const { return mBody; }
    void setBody(const std::string& v) { mBody = v; }
    bool isDiscussionConversation() const { return mIsDiscussionConversation; }
    void setIsDiscussionConversationFromString(const std::string& v) { mIsDiscussionConversation = boolFromString(v); }
    std::string getIsDiscussionConversationAsString() const { return mIsDiscussionConversation ? "true" : "false"; }

private:
    Ref<OFUser> mAuthor;
    std::string mBody;
    bool mIsDiscussionConversation = false;
};
