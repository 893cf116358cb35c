// The on-screen keyboard as a player uses it, through the real view layer on
// the headless driver: each layout a field asks for (letters, e-mail, web
// address, digits and punctuation, more symbols, the number pad, locked
// capitals, a held letter's accented forms), drawn by the compositor and
// read back; an account typed by touches on the keys alone; and the
// automatic capitals the fields' settings give. With BIRD_WRITE_REVIEW set
// the pictures are written to tests/platform/review/keyboard-*.png.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"

namespace {

// A landscape screen of three labelled fields over the game's colours.
class KeyboardTyping : public testing::Test {
protected:
    void SetUp() override {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->setBackgroundColor(UIColor::colorWithRed(0.16f, 0.22f, 0.30f, 1));
        window->makeKeyAndVisible();
        screen = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        screen->setCenter(CGPointMake(160, 240));
        screen->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        screen->setBackgroundColor(UIColor::colorWithRed(0.92f, 0.93f, 0.95f, 1));
        window->addSubview(screen);
        const char* const captions[] = {"E-mail", "Password", "Name"};
        for (int i = 0; i < 3; ++i) {
            const float y = 14 + 44 * static_cast<float>(i);
            auto* label = NSMakeAutoreleased<UILabel>(
                [y](UILabel* l) { return l->initWithFrame(CGRectMake(16, y, 96, 31)); });
            label->setText(captions[i]);
            label->setBackgroundColor(UIColor::clearColor());
            screen->addSubview(label);
            labels.push_back(label);
            auto* field = NSMakeAutoreleased<UITextField>(
                [y](UITextField* f) { return f->initWithFrame(CGRectMake(112, y, 352, 31)); });
            field->setBorderStyle(UITextBorderStyleRoundedRect);
            field->setFont(UIFont::systemFontOfSize(16));
            screen->addSubview(field);
            fields.push_back(field);
        }
    }
    void TearDown() override {
        if (UIResponder* first = UIResponder::currentFirstResponder()) first->resignFirstResponder();
        driver.settle();
        window->setHidden(true);
        UIWindow::resignKeyWindow();
    }

    static UIKeyboard* keyboard() { return UIKeyboard::shared(); }
    // A point of the upright panel as the player sees it on the screen.
    static CGPoint onScreen(CGPoint panel) {
        return UITestDriver::landscapePoint(keyboard()->convertPointToView(panel, nullptr));
    }
    static CGPoint centre(CGRect r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); }

    // Taps the key showing this label; false when the panel has none.
    bool tapKey(const std::string& label) {
        const UIKeyboardKey* key = keyboard() ? keyboard()->keyLabelled(label) : nullptr;
        if (!key) return false;
        driver.tapAt(onScreen(centre(key->frame)));
        return true;
    }
    // Holds a key until its other forms open, slides onto one and lifts.
    bool holdAndChoose(const std::string& label, const std::string& form) {
        const UIKeyboardKey* key = keyboard()->keyLabelled(label);
        if (!key) return false;
        driver.fingerDown(onScreen(centre(key->frame)));
        driver.advance(UIKeyboard::kLongPressDuration + 0.1);
        const auto forms = keyboard()->variantsShown();
        for (size_t i = 0; i < forms.size(); ++i) {
            if (forms[i] != form) continue;
            const CGPoint at = onScreen(centre(keyboard()->variantFrame(i)));
            driver.fingerMove(at);
            driver.fingerUp(at);
            return true;
        }
        driver.fingerUp(onScreen(centre(key->frame)));
        return false;
    }
    // Types ASCII text the way a player does: to the page that has each
    // character, Shift for a capital, two quick taps for a run of them.
    void typeByTouches(const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const std::string c(1, text[i]);
            SCOPED_TRACE("typing '" + c + "' of " + text);
            const bool letter = std::isalpha(static_cast<unsigned char>(text[i])) != 0;
            if (letter) {
                if (keyboard()->page() != UIKeyboardPage::Letters) {
                    ASSERT_TRUE(tapKey("ABC"));
                }
                const bool upper = std::isupper(static_cast<unsigned char>(text[i])) != 0;
                const bool run = upper && i + 1 < text.size() && std::isupper(static_cast<unsigned char>(text[i + 1]));
                if (run && !keyboard()->isCapsLocked()) {
                    if (keyboard()->isShifted()) {
                        ASSERT_TRUE(tapKey("shift"));
                        driver.advance(0.5);
                    }
                    ASSERT_TRUE(tapKey("shift"));
                    driver.advance(0.1);
                    ASSERT_TRUE(tapKey("shift"));
                    ASSERT_TRUE(keyboard()->isCapsLocked());
                } else if (upper != keyboard()->isShifted()) {
                    ASSERT_TRUE(tapKey("shift"));
                    driver.advance(0.5);  // not a double tap
                }
            } else if (!keyboard()->keyLabelled(c)) {
                // Round the pages until one shows it.
                for (int turns = 0; turns < 3 && !keyboard()->keyLabelled(c); ++turns) {
                    const char* turn = keyboard()->page() == UIKeyboardPage::Letters   ? "123"
                                       : keyboard()->page() == UIKeyboardPage::Numbers ? "#+="
                                                                                       : "ABC";
                    ASSERT_TRUE(tapKey(turn));
                }
            }
            ASSERT_TRUE(tapKey(c)) << "no key " << c;
            driver.advance(0.05);
        }
    }
    // Makes the field the one typed into by a tap, with the keyboard at rest.
    void focus(UITextField* field) {
        driver.tap(field);
        driver.settle();
        ASSERT_TRUE(field->isFirstResponder());
        ASSERT_TRUE(UIKeyboard::isVisible());
    }
    // The colour of a key's face, near its top left corner away from its label.
    UITestDriver::Pixel faceOf(const UIKeyboardKey& key) {
        const CGPoint p = onScreen(CGPointMake(key.frame.origin.x + 8, key.frame.origin.y + 8));
        return driver.screenshotPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    UITestDriver driver;
    UIWindow* window = nullptr;
    UIView* screen = nullptr;
    std::vector<UILabel*> labels;
    std::vector<UITextField*> fields;
};

bool keyboardIsWhite(UITestDriver::Pixel p) { return p.r > 240 && p.g > 240 && p.b > 240; }
bool keyboardIsBlue(UITestDriver::Pixel p) { return p.b > 200 && p.r < 60 && p.g > 90 && p.g < 160; }
bool keyboardIsGrey(UITestDriver::Pixel p) {
    return p.r > 150 && p.r < 190 && p.b > p.r && p.b - p.r < 30 && !keyboardIsWhite(p);
}

// Each layout as its field asks for it: the keys it must have and must not,
// the Return key's label, the capitals; drawn and read back: a character
// key's face white, Return blue for an action and grey for a plain return.
TEST_F(KeyboardTyping, EachLayoutFollowsItsFieldAndIsDrawn) {
    struct Case {
        const char* picture;
        const char* caption;
        UIKeyboardType type;
        UIReturnKeyType returnKey;
        UITextAutocapitalizationType capitals;
        bool secure;
        const char* text;
        std::vector<std::string> taps;  // keys tapped before the picture
        std::vector<std::string> has, hasNot;
        bool shifted;
        UIKeyboardPage page;
    } cases[] = {
        {"letters", "Message", UIKeyboardTypeDefault, UIReturnKeyDefault, UITextAutocapitalizationTypeSentences, false,
         "Nice run. ", {}, {"Q", "A", "Z", "shift", "delete", "123", "space", "return"}, {"q", "@", "/", "1"}, true,
         UIKeyboardPage::Letters},
        {"email", "E-mail", UIKeyboardTypeEmailAddress, UIReturnKeyNext, UITextAutocapitalizationTypeNone, false,
         "mira.vale7@exa", {}, {"q", "@", ".", "space", "Next", "123"}, {"Q", "/", "return"}, false,
         UIKeyboardPage::Letters},
        // An address takes no automatic capital whatever the field says.
        {"url", "Web page", UIKeyboardTypeURL, UIReturnKeyGo, UITextAutocapitalizationTypeSentences, false, "www.birdgame",
         {}, {"q", ".", "/", ".com", "Go"}, {"space", "@", "Q"}, false, UIKeyboardPage::Letters},
        {"numbers", "Password", UIKeyboardTypeDefault, UIReturnKeySend, UITextAutocapitalizationTypeNone, true, "Secret",
         {"123"}, {"1", "0", "-", "@", "\"", "?", "#+=", "ABC", "Send", "space"}, {"q", "[", "123"}, false,
         UIKeyboardPage::Numbers},
        {"symbols", "Message", UIKeyboardTypeDefault, UIReturnKeyDone, UITextAutocapitalizationTypeSentences, false, "Best: ",
         {"123", "#+="}, {"[", "}", "#", "=", "_", "\\", "\u20ac", "\u00a3", "123", "ABC", "Done"}, {"1", "q", "#+="},
         false, UIKeyboardPage::Symbols},
        {"number-pad", "Code", UIKeyboardTypeNumberPad, UIReturnKeyDone, UITextAutocapitalizationTypeNone, false, "1234",
         {}, {"1", "5", "9", "0", "delete"}, {"return", "Done", "space", "123", "ABC", "q", "+"}, false,
         UIKeyboardPage::NumberPad},
        // Two quick taps on Shift lock the capitals: the arrow filled over a bar.
        {"caps-lock", "Password", UIKeyboardTypeDefault, UIReturnKeyDefault, UITextAutocapitalizationTypeNone, true, "NEST",
         {"shift", "shift"}, {"Q", "shift", "return"}, {"q"}, true, UIKeyboardPage::Letters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        UITextField* field = fields[0];
        labels[0]->setText(c.caption);
        field->setKeyboardType(c.type);
        field->setReturnKeyType(c.returnKey);
        field->setAutocapitalizationType(c.capitals);
        field->setSecureTextEntry(c.secure);
        field->setText(c.text);
        focus(field);
        for (const std::string& t : c.taps) {
            ASSERT_TRUE(tapKey(t)) << t;
            driver.advance(0.1);
        }
        driver.settle();
        EXPECT_EQ(keyboard()->page(), c.page);
        EXPECT_EQ(keyboard()->isShifted(), c.shifted);
        for (const std::string& k : c.has) EXPECT_NE(keyboard()->keyLabelled(k), nullptr) << "missing " << k;
        for (const std::string& k : c.hasNot) EXPECT_EQ(keyboard()->keyLabelled(k), nullptr) << "unwanted " << k;
        EXPECT_EQ(field->text(), c.text);  // paging and Shift type nothing

        const std::string path = std::getenv("BIRD_WRITE_REVIEW")
                                     ? std::string(BIRD_SOURCE_DIR) + "/tests/platform/review/keyboard-" + c.picture + ".png"
                                     : std::string();
        ASSERT_TRUE(driver.screenshot(path));
        const UIKeyboardKey* character = keyboard()->keyLabelled(c.has[0]);
        ASSERT_NE(character, nullptr);
        EXPECT_TRUE(keyboardIsWhite(faceOf(*character)));
        if (const UIKeyboardKey* ret = keyboard()->keyLabelled(UIKeyboard::returnKeyLabel(c.returnKey))) {
            const auto face = faceOf(*ret);
            const bool expected = c.returnKey == UIReturnKeyDefault ? keyboardIsGrey(face) : keyboardIsBlue(face);
            EXPECT_TRUE(expected) << face.r << "," << face.g << "," << face.b;
        }
        field->resignFirstResponder();
        driver.settle();
    }
}

// Holding "e" opens its accented forms above it, drawn over the field's
// screen; sliding onto "ë" marks it, and lifting types it.
TEST_F(KeyboardTyping, AHeldLetterOffersItsAccentedForms) {
    UITextField* field = fields[2];
    field->setAutocapitalizationType(UITextAutocapitalizationTypeWords);
    field->setText("Zo");
    focus(field);
    const UIKeyboardKey* e = keyboard()->keyLabelled("e");
    ASSERT_NE(e, nullptr);
    driver.fingerDown(onScreen(centre(e->frame)));
    driver.advance(UIKeyboard::kLongPressDuration - 0.1);
    EXPECT_TRUE(keyboard()->variantsShown().empty());  // not yet a hold
    driver.advance(0.2);
    const auto forms = keyboard()->variantsShown();
    ASSERT_EQ(forms, (std::vector<std::string>{"\u00e8", "\u00e9", "\u00ea", "\u00eb", "\u0113", "\u0117", "\u0119"}));
    // Over the key above it, on the screen's own pixels.
    EXPECT_LT(keyboard()->variantFrame(0).origin.y, e->frame.origin.y);
    const CGPoint diaeresis = onScreen(centre(keyboard()->variantFrame(3)));
    driver.fingerMove(diaeresis);
    driver.settle();
    const std::string path = std::getenv("BIRD_WRITE_REVIEW")
                                 ? std::string(BIRD_SOURCE_DIR) + "/tests/platform/review/keyboard-accents.png"
                                 : std::string();
    ASSERT_TRUE(driver.screenshot(path));
    const CGRect chosen = keyboard()->variantFrame(3);
    const CGPoint corner = onScreen(CGPointMake(chosen.origin.x + 4, chosen.origin.y + 4));
    const auto marked = driver.screenshotPixel(static_cast<int>(corner.x), static_cast<int>(corner.y));
    EXPECT_TRUE(keyboardIsBlue(marked)) << marked.r << "," << marked.g << "," << marked.b;
    EXPECT_EQ(field->text(), "Zo");
    driver.fingerUp(diaeresis);
    EXPECT_EQ(field->text(), "Zo\u00eb");
    EXPECT_TRUE(keyboard()->variantsShown().empty());
    // A quick tap on the same key types the plain letter.
    ASSERT_TRUE(tapKey("e"));
    EXPECT_EQ(field->text(), "Zo\u00ebe");
}

// An account typed by touches on the keys alone: the e-mail address on the
// e-mail keys (Shift for its capitals, "123" for its digit), a password of
// capitals and digits in a secure field (locked capitals, released by
// Shift), and a name with an accented letter; going from field to field
// keeps the keyboard up with each field's own keys.
TEST_F(KeyboardTyping, AnAccountIsTypedByTouchesOnTheKeys) {
    UITextField* email = fields[0];
    UITextField* password = fields[1];
    UITextField* name = fields[2];
    email->setKeyboardType(UIKeyboardTypeEmailAddress);
    email->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    email->setReturnKeyType(UIReturnKeyNext);
    password->setSecureTextEntry(true);
    password->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    password->setReturnKeyType(UIReturnKeyNext);
    name->setAutocapitalizationType(UITextAutocapitalizationTypeWords);
    name->setReturnKeyType(UIReturnKeyDone);

    focus(email);
    EXPECT_NE(keyboard()->keyLabelled("Next"), nullptr);
    EXPECT_FALSE(keyboard()->isShifted());
    typeByTouches("Mira.Vale7@example.com");
    EXPECT_EQ(email->text(), "Mira.Vale7@example.com");

    focus(password);
    EXPECT_EQ(keyboard()->page(), UIKeyboardPage::Letters);
    EXPECT_FALSE(keyboard()->isShifted());
    typeByTouches("Kite42NESTwing");
    EXPECT_EQ(password->text(), "Kite42NESTwing");
    EXPECT_EQ(password->displayedText().find("Kite"), std::string::npos);
    EXPECT_FALSE(keyboard()->isCapsLocked());

    driver.tap(name);
    driver.settle();
    ASSERT_TRUE(name->isFirstResponder());
    EXPECT_NE(keyboard()->keyLabelled("Done"), nullptr);
    // A name starts with a capital without Shift.
    EXPECT_TRUE(keyboard()->isShifted());
    ASSERT_TRUE(tapKey("Z"));
    EXPECT_FALSE(keyboard()->isShifted());
    typeByTouches("o");
    ASSERT_TRUE(holdAndChoose("e", "\u00eb"));
    EXPECT_EQ(name->text(), "Zo\u00eb");
    // Delete takes the accented letter away whole.
    ASSERT_TRUE(tapKey("delete"));
    EXPECT_EQ(name->text(), "Zo");
    EXPECT_EQ(email->text(), "Mira.Vale7@example.com");
    EXPECT_EQ(password->text(), "Kite42NESTwing");
}

// When a letter starts as a capital, by the field's setting and what comes
// before the insertion point; passwords and addresses never get one.
TEST_F(KeyboardTyping, AutomaticCapitalsFollowTheFieldsSettings) {
    struct Case {
        const char* what;
        UITextAutocapitalizationType capitals;
        UIKeyboardType type;
        bool secure;
        const char* text;
        bool shifted;
    } cases[] = {
        {"sentence, empty", UITextAutocapitalizationTypeSentences, UIKeyboardTypeDefault, false, "", true},
        {"sentence, after a full stop and a blank", UITextAutocapitalizationTypeSentences, UIKeyboardTypeDefault,
         false, "Hi. ", true},
        {"sentence, after a question and blanks", UITextAutocapitalizationTypeSentences, UIKeyboardTypeDefault,
         false, "Why?  ", true},
        {"sentence, inside a word", UITextAutocapitalizationTypeSentences, UIKeyboardTypeDefault, false, "Hi", false},
        {"sentence, right after a full stop", UITextAutocapitalizationTypeSentences, UIKeyboardTypeDefault, false,
         "v1.", false},
        {"sentence, after a blank mid-sentence", UITextAutocapitalizationTypeSentences, UIKeyboardTypeDefault, false,
         "Hi there ", false},
        {"words, after a blank", UITextAutocapitalizationTypeWords, UIKeyboardTypeDefault, false, "Mira ", true},
        {"words, inside a word", UITextAutocapitalizationTypeWords, UIKeyboardTypeDefault, false, "Mi", false},
        {"none", UITextAutocapitalizationTypeNone, UIKeyboardTypeDefault, false, "", false},
        {"all characters", UITextAutocapitalizationTypeAllCharacters, UIKeyboardTypeDefault, false, "ab", true},
        {"password", UITextAutocapitalizationTypeSentences, UIKeyboardTypeDefault, true, "", false},
        {"e-mail", UITextAutocapitalizationTypeSentences, UIKeyboardTypeEmailAddress, false, "", false},
        {"address", UITextAutocapitalizationTypeWords, UIKeyboardTypeURL, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UITextField* field = fields[0];
        field->setAutocapitalizationType(c.capitals);
        field->setKeyboardType(c.type);
        field->setSecureTextEntry(c.secure);
        field->setText(c.text);
        focus(field);
        EXPECT_EQ(keyboard()->isShifted(), c.shifted);
        // The text set anew while the keyboard is up counts too.
        field->setText("");
        const bool empty = c.capitals != UITextAutocapitalizationTypeNone && !c.secure &&
                           c.type == UIKeyboardTypeDefault;
        EXPECT_EQ(keyboard()->isShifted(), empty);
        field->resignFirstResponder();
        driver.settle();
    }
}

}  // namespace
