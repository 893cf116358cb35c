#pragma once
// One bird kind: its name (which names its sprites and animations), its
// ability and how long it lasts, its beak and the colours of its feathers.
#include <string>

#include "Foundation/NSObject.h"
#include "ccTypes.h"

class BirdType : public NSObject {
    NS_CLASS(BirdType, NSObject)

    // Name and, in lower case, the internal name.
    bool initWithName(const std::string& name);

    // "bird_<internal name>_stand.png" and "bird_<internal name>".
    std::string getBirdSpriteName() const { return "bird_" + internalName_ + "_stand.png"; }
    std::string getAnimationName() const { return "bird_" + internalName_; }

    const std::string& name() const { return name_; }
    const std::string& internalName() const { return internalName_; }
    int ability() const { return ability_; }
    void setAbility(int a) { ability_ = a; }
    float maxAbilityTime() const { return maxAbilityTime_; }
    void setMaxAbilityTime(float t) { maxAbilityTime_ = t; }
    int beakType() const { return beakType_; }
    void setBeakType(int t) { beakType_ = t; }
    ccColor4F featherStartColor() const { return featherStartColor_; }
    void setFeatherStartColor(ccColor4F c) { featherStartColor_ = c; }
    ccColor4F featherStartColorVar() const { return featherStartColorVar_; }
    void setFeatherStartColorVar(ccColor4F c) { featherStartColorVar_ = c; }
    ccColor4F featherEndColor() const { return featherEndColor_; }
    void setFeatherEndColor(ccColor4F c) { featherEndColor_ = c; }
    ccColor4F featherEndColorVar() const { return featherEndColorVar_; }
    void setFeatherEndColorVar(ccColor4F c) { featherEndColorVar_ = c; }

private:
    std::string name_;
    std::string internalName_;
    int ability_ = 0;
    float maxAbilityTime_ = 0;
    ccColor4F featherStartColor_{0, 0, 0, 0};
    ccColor4F featherStartColorVar_{0, 0, 0, 0};
    ccColor4F featherEndColor_{0, 0, 0, 0};
    ccColor4F featherEndColorVar_{0, 0, 0, 0};
    int beakType_ = 0;
};
