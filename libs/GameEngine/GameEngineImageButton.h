#pragma once
// The button of the menu layers: a sprite showing an image, optionally with a
// bitmap-font caption laid out inside it, built from one element description
// of a menu file. A hit plays its click sound and sends "<Name>Clicked:" to
// the target layer when the layer answers it; a toggle flips its image and
// caption first; a list switch steps through comma-separated entries
// ("<Name>ClickedLeft:" / "<Name>ClickedRight:" before "<Name>Clicked:");
// types 2 to 5 open screens of the social client.
#include <AL/al.h>

#include <functional>
#include <string>
#include <vector>

#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/Ref.h"
#include "GameEngineNodeProtocol.h"

class GameEngineImageButton : public CCSprite, public GameEngineNodeProtocol {
    NS_CLASS(GameEngineImageButton, CCSprite)

    enum Type { Plain = 0, Toggle = 1, Leaderboard = 2, Achievements = 3, Community = 4,
                GameCenterLeaderboard = 5, ListSwitch = 6 };

    // Autoreleased, or nullptr (logged) when the description has no image or
    // it does not load.
    static GameEngineImageButton* buttonFromDict(NSDictionary* dict, NSObject* target);
    // The same for a subclass; `context` starts its log lines.
    static GameEngineImageButton* buttonFromDict(NSClass* cls, NSDictionary* dict, NSObject* target,
                                                 const std::string& context);
    // Builds the button, hidden and added to the target (a node).
    virtual bool initFromDict(NSDictionary* dict, NSObject* target, const std::string& context);

    // The hit test and click with a logical point: whether the touch is claimed.
    virtual bool isPressed(CGPoint point);
    // The point lies on the content box grown by the hit margins.
    bool checkTouchHit(CGPoint point);

    void setToggled(bool toggled);
    bool toggled() const { return toggled_; }
    // An index out of range selects entry 0.
    void setSelectedEntry(int index);
    int selectedEntry() const { return selectedEntry_; }
    void setListEntriesFromString(const std::string& text);
    const std::vector<std::string>& entries() const { return entries_; }
    int countEntries() const { return static_cast<int>(entries_.size()); }

    // Also passed to the caption.
    void setOpacity(GLubyte opacity) override;

    void show() override;
    void hide() override;
    void showBackground() { setVisible(true); }
    void hideBackground() { setVisible(false); }
    CCNode* node() override { return this; }

    // Plays the click sound once, when there is one.
    void playClickAudio();
    // The source of the last click sound played (0 before any).
    ALuint lastClickSource() const { return lastClickSource_; }

    // Where types 2 to 5 go: the name of the screen to open
    // ("openLeaderboard", "openAchievements", "openCommunity",
    // "openGameCenterLeaderboard"). Without an opener of its own (tests set
    // one) the social client's wrapper opens it. Answers the previous one.
    using SocialOpener = std::function<void(const std::string& message)>;
    static SocialOpener setSocialOpener(SocialOpener opener);

    // --- accessors ---
    NSObject* targetLayer() const { return targetLayer_; }
    void setTargetLayer(NSObject* target) { targetLayer_ = target; }
    CCTexture2D* imageTexture() const { return imageTexture_.get(); }
    CCTexture2D* imageAlternateTexture() const { return imageAlternateTexture_.get(); }
    void setImageAlternateTexture(CCTexture2D* t) { imageAlternateTexture_ = t; }
    SEL selectorOnTouch() const { return selectorOnTouch_; }
    SEL selectorOnTouchLeft() const { return selectorOnTouchLeft_; }
    SEL selectorOnTouchRight() const { return selectorOnTouchRight_; }
    CCLabelBMFont* label() const { return label_.get(); }
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& c) { caption_ = c; }
    const std::string& captionAlternate() const { return captionAlternate_; }
    void setCaptionAlternate(const std::string& c) { captionAlternate_ = c; }
    int alignH() const { return alignH_; }
    int alignV() const { return alignV_; }
    CGPoint marginTL() const { return marginTL_; }
    CGPoint marginBR() const { return marginBR_; }
    CGPoint marginHit() const { return marginHit_; }
    void setMarginHit(CGPoint m) { marginHit_ = m; }
    int buttonType() const { return buttonType_; }
    void setButtonType(int t) { buttonType_ = t; }
    const std::string& audioClickPath() const { return audioClickPath_; }
    void setAudioClickPath(const std::string& p) { audioClickPath_ = p; }

private:
    void showCaption(const std::string& text);
    void send(SEL selector);

    NSObject* targetLayer_ = nullptr;  // not retained: it owns the button
    Ref<CCTexture2D> imageTexture_;
    Ref<CCTexture2D> imageAlternateTexture_;
    SEL selectorOnTouch_ = nullptr;
    SEL selectorOnTouchLeft_ = nullptr;
    SEL selectorOnTouchRight_ = nullptr;
    Ref<CCLabelBMFont> label_;
    std::string caption_;
    std::string captionAlternate_;
    int alignH_ = 0, alignV_ = 0;
    CGPoint marginTL_ = CGPointZero;
    CGPoint marginBR_ = CGPointZero;
    CGPoint marginHit_ = CGPointZero;
    int buttonType_ = Plain;
    bool toggled_ = false;
    std::string audioClickPath_;
    std::vector<std::string> entries_;
    int selectedEntry_ = 0;
    ALuint lastClickSource_ = 0;
};
