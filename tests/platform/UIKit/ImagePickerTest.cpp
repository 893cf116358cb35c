// The image picker stand-in: no camera, the photo library as the image files
// of Library/Photos in the home, and the two generations of the picked call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "TestPaths.h"
#include "UITestDriver.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UIImagePickerLibraryController.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIWindow.h"

namespace {

// Answers the newer call when `media` is set, else only the older one.
struct PickLog : UIImagePickerControllerDelegate {
    explicit PickLog(bool media) : media(media) {}
    // Decides both answers below, so the picker finds exactly one of the two picked calls
    // available.
    bool media;
    std::vector<std::string> calls;
    CGSize lastSize = CGSizeZero;
    // Set only by the newer call; the older one leaves it as it was.
    std::string lastPath;
    bool respondsToDidFinishPickingMediaWithInfo() const override { return media; }
    bool respondsToDidFinishPickingImage() const override { return !media; }
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController*, NSDictionary* info) override {
        // The cast gives null both for a missing entry and for an object of another class. The log
        // then records "media without image", which is how a file that cannot be read shows up in
        // the tests.
        auto* image = dynamic_cast<UIImage*>(info->objectForKey(UIImagePickerControllerOriginalImage));
        auto* path = dynamic_cast<NSString*>(info->objectForKey(UIImagePickerControllerMediaURL));
        calls.push_back(image ? "media" : "media without image");
        lastSize = image ? image->size() : CGSizeZero;
        lastPath = path ? path->string() : "";
    }
    void imagePickerControllerDidFinishPickingImage(UIImagePickerController*, UIImage* image, NSDictionary*) override {
        calls.push_back(image ? "image" : "no image");
        lastSize = image ? image->size() : CGSizeZero;
    }
    void imagePickerControllerDidCancel(UIImagePickerController*) override { calls.push_back("cancel"); }
};

class ImagePickerTest : public testing::Test {
protected:
    void SetUp() override {
        // The order matters: the old home is kept first, and the scratch one is set before the
        // library's directory is asked for, so the pictures are written there and not into the
        // real home.
        previousHome_ = NSHomeDirectory();
        NSSetHomeDirectory(home_.path());
        photos_ = UIImagePickerController::photoLibraryDirectory();
        std::filesystem::create_directories(photos_);
    }
    // Puts the old home back so that later tests do not work in a scratch directory that is gone.
    void TearDown() override { NSSetHomeDirectory(previousHome_); }

    // The bytes are PNG whatever ending the name has. At scale 1 the picture has as many pixels as
    // points, so a 64 by 48 request reads back as 64 by 48.
    void writePng(const std::string& name, float w, float h) {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), true, 1);
        UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        NSData* png = UIImagePNGRepresentation(image);
        ASSERT_NE(png, nullptr);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a picker reads it.
        std::ofstream(photos_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->bytes()), static_cast<std::streamsize>(png->length()));
    }
    void writeBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(photos_ + "/" + name, std::ios::binary) << bytes;
    }

    // Each call replaces the window held by the fixture, so the tests hide the old one first. The
    // picker is given the address of the log, which has to live for as long as the picker may
    // report to it.
    UIImagePickerController* shownPicker(PickLog& log) {
        window_ = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window_->makeKeyAndVisible();
        auto* picker = NSMakeAutoreleased<UIImagePickerController>([](UIImagePickerController* p) { return p->init(); });
        picker->setDelegate(&log);
        window_->addSubview(picker->view());
        picker->view()->setFrame(CGRectMake(0, 0, 320, 480));
        driver_.settle();
        return picker;
    }
    UITableViewCell* row(const std::string& text) {
        // The predicate accepts only table cells, which makes the cast valid. The result is null
        // when no cell shows the text.
        return static_cast<UITableViewCell*>(driver_.find([&](UIView* v) {
            auto* cell = dynamic_cast<UITableViewCell*>(v);
            return cell && cell->textLabel() && cell->textLabel()->text() == text;
        }));
    }

    // Declared first, so it is made before the window and destroyed after it.
    UITestDriver driver_{"iphone", 1};
    ScratchDir home_;
    std::string previousHome_, photos_;
    Ref<UIWindow> window_;
};

TEST_F(ImagePickerTest, HasNoCameraAndKeepsTheLibraryWhenAskedForOne) {
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary));
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeSavedPhotosAlbum));
    auto* picker = NSMakeAutoreleased<UIImagePickerController>([](UIImagePickerController* p) { return p->init(); });
    picker->setSourceType(UIImagePickerControllerSourceTypeCamera);
    // The request for the camera is not taken over: the source stays the photo library.
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
    // Editing is accepted under both names and changes nothing else.
    picker->setAllowsImageEditing(true);
    EXPECT_TRUE(picker->allowsEditing());
}

TEST_F(ImagePickerTest, ListsOnlyTheLibrarysImageFilesByName) {
    // Written out of order and with an ending in capitals, so the expected list shows both the
    // sorting and that case does not matter.
    writePng("b-beach.PNG", 4, 3);
    writePng("a-alps.jpeg", 4, 3);
    // Three entries that must stay out of the list, each for its own reason: another ending, a
    // name that starts with a dot, and a folder named like a picture.
    writeBytes("c-notes.txt", "not a picture");
    writeBytes(".hidden.png", "x");
    std::filesystem::create_directories(photos_ + "/d-folder.png");
    PickLog log(true);
    shownPicker(log);
    auto* table = driver_.findByClass<UITableView>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(UITestDriver::visibleRows(table), (std::vector<std::string>{"a-alps.jpeg", "b-beach.PNG"}));
    window_->setHidden(true);
}

// An empty library says so and how a picture gets there, on the page
// itself, instead of a white page; a library with pictures shows no such line.
TEST_F(ImagePickerTest, AnEmptyLibrarySaysHowToAddAPicture) {
    // The empty turn has to come first, as both turns share one home and the picture written in
    // the second stays there.
    for (bool empty : {true, false}) {
        SCOPED_TRACE(empty);
        if (!empty) writePng("photo.png", 4, 3);
        PickLog log(true);
        shownPicker(log);
        auto* label = static_cast<UILabel*>(driver_.find([](UIView* v) {
            auto* l = dynamic_cast<UILabel*>(v);
            return l && l->text().find("No photos yet.") == 0;
        }));
        if (!empty) {
            EXPECT_EQ(label, nullptr);
            window_->setHidden(true);
            continue;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->text().find("copy a PNG or JPEG file into " + photos_), std::string::npos) << label->text();
        EXPECT_FALSE(label->isHidden());
        // The label's own bounds say nothing about where it ends up, so they are converted to the
        // window's coordinates to check that it is on the page and not outside it.
        const CGRect inWindow = label->convertRectToView(label->bounds(), window_.get());
        EXPECT_GT(inWindow.size.height, 40);
        EXPECT_TRUE(CGRectIntersectsRect(inWindow, window_->bounds()));
        window_->setHidden(true);
    }
}

TEST_F(ImagePickerTest, TappedRowsReachTheDelegateOfEitherGeneration) {
    writePng("photo.png", 64, 48);
    // Its ending gets it a row in the list, but it holds no readable picture, so tapping it has to
    // reach the delegate without an image.
    writeBytes("broken.jpg", "\xff\xd8\xff\xe0 cut short");
    for (bool media : {true, false}) {
        SCOPED_TRACE(media ? "newer call" : "older call");
        PickLog log(media);
        shownPicker(log);
        ASSERT_NE(row("photo.png"), nullptr);
        // The picker stays up after a pick, so one showing gives three calls in a row: the good
        // file, the broken one and Cancel. Each row is looked up again just before its tap.
        driver_.tap(row("photo.png"));
        driver_.tap(row("broken.jpg"));
        // Cancel is the library's right bar button.
        auto* cancel = driver_.find([](UIView* v) { return UITestDriver::textOf(v) == "Cancel"; });
        ASSERT_NE(cancel, nullptr);
        driver_.tap(cancel);
        driver_.settle();
        if (media)
            EXPECT_EQ(log.calls, (std::vector<std::string>{"media", "media without image", "cancel"}));
        else
            EXPECT_EQ(log.calls, (std::vector<std::string>{"image", "no image", "cancel"}));
        window_->setHidden(true);
    }
}

TEST_F(ImagePickerTest, PickedImageKeepsItsSizeAndPath) {
    writePng("wide.png", 640, 480);
    PickLog log(true);
    UIImagePickerController* picker = shownPicker(log);
    // Picks straight from the path, with no row tapped. The delegate is called before this
    // returns, since the log is checked at once without settling.
    picker->pickFileAtPath(photos_ + "/wide.png");
    ASSERT_EQ(log.calls, std::vector<std::string>{"media"});
    // The picture is wider than the 320 point window, so an unchanged 640 shows that it is not
    // scaled down to fit.
    EXPECT_EQ(log.lastSize.width, 640);
    EXPECT_EQ(log.lastSize.height, 480);
    EXPECT_EQ(log.lastPath, photos_ + "/wide.png");
    window_->setHidden(true);
}

}  // namespace
