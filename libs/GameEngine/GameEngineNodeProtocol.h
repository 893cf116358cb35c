#pragma once
// What every node of a menu layer (button, label, sprite) answers: its name,
// the position it was laid out at (where the layer's show puts it back), a
// free properties dictionary and size, and show/hide. The fields live here so
// the three node kinds share them; the helpers read element descriptions of
// menu files the same way for all three.
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/Ref.h"
#include "ccTypes.h"

class CCNode;
class CCLabelBMFont;

class GameEngineNodeProtocol {
public:
    virtual ~GameEngineNodeProtocol() = default;

    void setProperties(NSDictionary* properties) { properties_ = properties; }
    NSDictionary* properties() const { return properties_.get(); }
    void setInitialPosition(CGPoint p) { initialPosition_ = p; }
    CGPoint initialPosition() const { return initialPosition_; }
    void setInitialSize(CGSize s) { initialSize_ = s; }
    CGSize initialSize() const { return initialSize_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& name() const { return name_; }
    virtual void hide() = 0;
    virtual void show() = 0;

    // The node as a scene-graph node.
    virtual CCNode* node() = 0;

    // --- reading element descriptions ---
    // An image or font name: its last path component with every "-hd" removed.
    static std::string resourceName(const std::string& value);
    // A string value; "" when missing or of another kind.
    static std::string stringIn(NSDictionary* dict, const char* key);
    // A number read as an integer (fractions cut toward zero, numeric strings
    // read); 0 when missing.
    static int intIn(NSDictionary* dict, const char* key);
    // 0xRRGGBB as a colour.
    static ccColor3B colorFrom(int rgb);
    // A bitmap-font label, or nullptr after logging `context` and why (a
    // missing or unreadable font file). The caller adds it.
    static CCLabelBMFont* labelOrNull(const std::string& text, const std::string& font, const std::string& context);
    // Whether the point lies on the node's box centred on its position, grown
    // by 10 points left and right and 5 at the top and bottom: the generous
    // hit area of the list screens' buttons.
    static bool hitsListButton(CCNode* node, CGPoint point);

protected:
    std::string name_;
    Ref<NSDictionary> properties_;
    CGPoint initialPosition_ = CGPointZero;
    CGSize initialSize_ = CGSizeZero;
};
