#pragma once
// The coder a layout file's object is initialised with: its "properties"
// dictionary (with its "frame" and "reuseIdentifier"), read by each class's
// initWithCoder through typed readers. A layout file is untrusted data: a
// value of the wrong kind or out of range, or a key no class read, is a
// problem, and the loader refuses an object with any problem.
//
// Values as the layout files write them: rectangles "{{x,y},{w,h}}", points
// and sizes "{a,b}", colours "#RRGGBBAA", fonts "Helvetica-Bold 13" or
// "bold 15" ("system", "bold", "italic" name the system fonts), images by
// name, enumerations by name, masks as names joined by "|".
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/Ref.h"

class NSBundle;
class UIColor;
class UIFont;
class UIImage;

class UINibCoder : public NSCoder {
    NS_CLASS(UINibCoder, NSCoder)

    // Frames and sizes beyond this many points are refused.
    static constexpr float kMaxCoordinate = 100000;

    using Names = std::initializer_list<std::pair<const char*, int>>;

    // Autoreleased. Images are looked up in `bundle` (nullptr: the main bundle).
    static UINibCoder* coderWithProperties(NSDictionary* properties, NSBundle* bundle);

    NSObject* decodeObjectForKey(const std::string& key) override;
    bool containsValueForKey(const std::string& key) const override;

    // Each reader answers the fallback when the key is missing, and notes a
    // problem (answering the fallback) when the value is of the wrong kind.
    std::string string(const std::string& key, const std::string& fallback = "");
    float number(const std::string& key, float fallback = 0);
    int integer(const std::string& key, int fallback = 0);
    bool flag(const std::string& key, bool fallback = false);
    CGRect rect(const std::string& key, CGRect fallback = CGRectZero);
    CGSize size(const std::string& key, CGSize fallback = CGSizeZero);
    CGPoint point(const std::string& key, CGPoint fallback = CGPointZero);
    // nullptr when missing or bad.
    UIColor* color(const std::string& key);
    UIFont* font(const std::string& key);
    UIImage* image(const std::string& key);
    int enumeration(const std::string& key, Names names, int fallback);
    unsigned mask(const std::string& key, Names names, unsigned fallback = 0);

    // Notes a problem found by a class (a value it cannot take).
    void fail(const std::string& problem);
    // The problems so far, then a problem for each key nobody read.
    std::vector<std::string> problems() const;

    // Parsers for the written forms; false on a malformed text.
    static bool parseRect(const std::string& text, CGRect* out);
    static bool parsePair(const std::string& text, float* a, float* b);
    static bool parseColor(const std::string& text, float rgba[4]);

private:
    NSObject* take(const std::string& key);
    template <class T>
    T* typed(const std::string& key, const char* kind);

    Ref<NSDictionary> properties_;
    Ref<NSBundle> bundle_;
    std::set<std::string> read_;
    std::vector<std::string> problems_;
};
