#pragma once
// An image node of a landscape: a sprite frame of the default sheet centred
// on its reference point.
#include <string>

#include "GameEngineLandscapeNode.h"

class CCSprite;

class GameEngineLandscapeSprite : public GameEngineLandscapeNode {
    NS_CLASS(GameEngineLandscapeSprite, GameEngineLandscapeNode)

    // Autoreleased; nullptr when "image" is absent or names nothing.
    static GameEngineLandscapeSprite* spriteWithDict(NSDictionary* dict);
    bool initWithDict(NSDictionary* dict);

    void computeBoundingBox() override;
    // A sprite of the default sheet at the node's centre, or nullptr when the
    // sheet has no such frame.
    CCSprite* createSprite() const;

    const std::string& path() const { return path_; }
    CGSize size() const { return size_; }

private:
    std::string path_;
    CGSize size_{0, 0};
};
