/*
 * Checks that an object tree written by the keyed archiver comes back with the same classes and
 * values, and that input which is no usable archive gives nullptr. ArchivedNode is the sample
 * class: encodeWithCoder and initWithCoder have to use the same three keys, and since children are
 * coded as objects, a node inside the array goes through the same pair. The first test goes out
 * and back in memory; the second feeds bytes straight to the unarchiver.
 */
#include <gtest/gtest.h>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

namespace {
// A small coded class: a name and a list of children of its own kind.
class ArchivedNode : public NSObject, public NSCoding {
    NS_CLASS(ArchivedNode, NSObject)
public:
    std::string name;
    Ref<NSArray> children;
    int weight = 0;
    void encodeWithCoder(NSCoder* c) const override {
        c->encodeObject(NSString::stringWithString(name), "name");
        c->encodeObject(children, "children");
        c->encodeInt(weight, "weight");
    }
    bool initWithCoder(NSCoder* c) override {
        auto* n = NSCast<NSString>(c->decodeObjectForKey("name"));
        // A missing or non-string name fails the whole decode; encodeWithCoder writes a name even
        // when it is empty.
        if (!n) return false;
        name = n->string();
        // Not checked like the name: a leaf has no children, so null is a valid result here.
        children = NSCast<NSArray>(c->decodeObjectForKey("children"));
        weight = c->decodeIntForKey("weight");
        return true;
    }
};
NS_IMPLEMENT_CLASS(ArchivedNode, NSObject)
}  // namespace

TEST(NSKeyedArchiver, ObjectTreesRoundTrip) {
    auto leaf = Ref<ArchivedNode>::adopt(new ArchivedNode());
    leaf->name = "leaf";
    leaf->weight = -3;
    auto root = Ref<ArchivedNode>::adopt(new ArchivedNode());
    root->name = "root";
    root->children = NSArray::arrayWithObjects({leaf.get(), NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(7), "$class")});
    NSData* data = NSKeyedArchiver::archivedDataWithRootObject(root);
    ASSERT_NE(data, nullptr);
    auto* back = NSCast<ArchivedNode>(NSKeyedUnarchiver::unarchiveObjectWithData(data));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, "root");
    ASSERT_EQ(back->children->count(), 2u);
    auto* backLeaf = NSCast<ArchivedNode>(back->children->objectAtIndex(0));
    ASSERT_NE(backLeaf, nullptr);
    EXPECT_EQ(backLeaf->weight, -3);
    // A plain dictionary whose key looks like the archive's own stays a dictionary.
    auto* dict = NSCast<NSDictionary>(back->children->objectAtIndex(1));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->intForKey("$class"), 7);
}

TEST(NSKeyedArchiver, DataThatIsNotAnArchiveGivesNil) {
    // Well formed down to its class name, so the failure has to come from the class lookup.
    std::string junk = "<plist><dict><key>$archiver</key><string>NSKeyedArchiver</string><key>$top</key>"
                       "<dict><key>$class</key><string>NoSuchClass</string><key>$fields</key><dict/></dict></dict></plist>";
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData(NSData::dataWithBytes(junk.data(), junk.size())), nullptr);
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData(NSData::dataWithBytes("xx", 2)), nullptr);
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData(nullptr), nullptr);
}
