#pragma once
// A topic of a game's forum ("topic"), possibly with child topics shown as a tree.
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSMutableArray.h"
#include "OFResource.h"
#include "VuzoVedev.h"

class OFForumTopic : public OFResource {
    NS_CLASS(OFForumTopic, OFResource)

    static std::string getResourceName() { return "topic"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& title() const { return mTitle; }
    void setTitle(const std::string& v) { mTitle = v; }
    const std::string& parentId() const { return mParentId; }
    void setParentId(const std::string& v) { mParentId = v; }
    int threadCount() const { return mThreadCount; }
    void setThreadCount(int v) { mThreadCount = v; }
    void setThreadCountFromString(const std::string& v) { mThreadCount = intFromString(v); }
    std::string getThreadCountAsString() const { return std::to_string(mThreadCount); }
    bool hasParent() const { return !mParentId.empty(); }
    NSMutableArray* children() const { return mChildren; }
    // Keeps the list and gives every child this topic's level + 1, down the tree.
    void setChildren(NSMutableArray* children);
    bool hasChildren() const { return mChildren && mChildren->count() > 0; }
    int indentLevel() const { return mIndentLevel; }
    void setIndentLevel(int level);
    bool isShowingChildren() const { return mIsShowingChildren; }
    void setIsShowingChildren(bool v) { mIsShowingChildren = v; }

    static OFForumTopic* announcementsTopic();
    // The client's suggestions forum when the id is empty.
    static OFForumTopic* suggestionsTopic(const std::string& forumId);

private:
    Ref<NSMutableArray> mChildren;
    int mIndentLevel = 0;
    bool mIsShowingChildren = false;
public:

private:
    std::string mTitle;
    std::string mParentId;
    int mThreadCount = 0;
};
