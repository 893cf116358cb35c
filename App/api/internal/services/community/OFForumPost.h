/*
 * Carries a post's author, text, date and the discussion it belongs to, with a flag that tells
 * conversation messages from forum posts. Replies fill it through the field map, using the text
 * setters for date and flag; other code can use the typed ones.
 */
#pragma once
// One post of a forum thread or a conversation ("post").
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSDate.h"
#include "OFResource.h"
#include "OFUser.h"

class OFForumPost : public OFResource {
    NS_CLASS(OFForumPost, OFResource)

    static std::string getResourceName() { return "post"; }
    std::string resourceName() const override { return getResourceName(); }
    // Overrides the resource layer's notification name, giving posts one of their own.
    std::string resourceDiscoveredNotification() const override { return "post_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    OFUser* author() const { return mAuthor; }
    void setAuthor(OFUser* v) { mAuthor = v; }
    const std::string& body() const { return mBody; }
    void setBody(const std::string& v) { mBody = v; }
    NSDate* date() const { return mDate; }
    void setDate(NSDate* v) { mDate = v; }
    void setDateFromString(const std::string& v) { mDate = dateFromString(v); }
    std::string dateAsString() const { return stringFromDate(mDate); }
    const std::string& discussionId() const { return mDiscussionId; }
    void setDiscussionId(const std::string& v) { mDiscussionId = v; }
    bool isDiscussionConversation() const { return mIsDiscussionConversation; }
    void setIsDiscussionConversation(bool v) { mIsDiscussionConversation = v; }
    void setIsDiscussionConversationFromString(const std::string& v) { mIsDiscussionConversation = boolFromString(v); }
    std::string getIsDiscussionConversationAsString() const { return mIsDiscussionConversation ? "1" : "0"; }

private:
    Ref<OFUser> mAuthor;
    std::string mBody;
    Ref<NSDate> mDate;
    // The id of the thread or conversation, the same kind of id the services put in their
    // discussions paths.
    std::string mDiscussionId;
    // False until a reply or a caller sets it, so a post without the field counts as a forum post.
    bool mIsDiscussionConversation = false;
};
