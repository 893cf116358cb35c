/*
 * State of one thread as a list shows it: title, last author, date, number of posts, and whether
 * it is locked, sticky or followed by the player. Date, count and flags have a typed setter and a
 * text one, the latter used by the field map. The setters change this object alone; following a
 * thread on the server goes through the forum service.
 */
#pragma once
// A thread of a forum ("discussion"). The announcement class extends its field map.
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSDate.h"
#include "OFResource.h"
#include "OFUser.h"

class OFForumThread : public OFResource {
    NS_CLASS(OFForumThread, OFResource)

    static std::string getResourceName() { return "discussion"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // Comes from the reply's user field, which the map ties to the last author and not to the one
    // who opened the thread.
    OFUser* lastPostAuthor() const { return mLastPostAuthor; }
    void setLastPostAuthor(OFUser* v) { mLastPostAuthor = v; }
    const std::string& title() const { return mTitle; }
    void setTitle(const std::string& v) { mTitle = v; }
    NSDate* date() const { return mDate; }
    void setDate(NSDate* v) { mDate = v; }
    void setDateFromString(const std::string& v) { mDate = dateFromString(v); }
    std::string dateAsString() const { return stringFromDate(mDate); }
    bool isLocked() const { return mIsLocked; }
    void setIsLocked(bool v) { mIsLocked = v; }
    void setIsLockedFromString(const std::string& v) { mIsLocked = boolFromString(v); }
    // The flags are written as the words true and false, so a text getter added for a new flag
    // should use the same form.
    std::string getIsLockedAsString() const { return mIsLocked ? "true" : "false"; }
    int postCount() const { return mPostCount; }
    void setPostCount(int v) { mPostCount = v; }
    void setPostCountFromString(const std::string& v) { mPostCount = intFromString(v); }
    std::string getPostCountAsString() const { return std::to_string(mPostCount); }
    bool isSticky() const { return mIsSticky; }
    void setIsSticky(bool v) { mIsSticky = v; }
    void setIsStickyFromString(const std::string& v) { mIsSticky = boolFromString(v); }
    std::string getIsStickyAsString() const { return mIsSticky ? "true" : "false"; }
    bool isSubscribed() const { return mIsSubscribed; }
    void setIsSubscribed(bool v) { mIsSubscribed = v; }
    void setIsSubscribedFromString(const std::string& v) { mIsSubscribed = boolFromString(v); }
    std::string getIsSubscribedAsString() const { return mIsSubscribed ? "true" : "false"; }
    // The base map, shared with the subclasses that extend it.
    static NSDictionary* threadDataDictionary();

private:
    Ref<OFUser> mLastPostAuthor;
    std::string mTitle;
    // Filled from updated_at, so it moves when the thread changes.
    Ref<NSDate> mDate;
    bool mIsLocked = false;
    int mPostCount = 0;
    bool mIsSticky = false;
    // A local copy of the player's choice: subscribeToThread does not touch it, so the caller
    // updates it after a success.
    bool mIsSubscribed = false;
};
