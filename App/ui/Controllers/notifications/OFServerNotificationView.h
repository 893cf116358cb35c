#pragma once
// The banner a server reply asks for: one line or two, an optional score
// with its mark, and up to three pictures (background, status, icon), each a
// resource image or a download. It starts when its last download ends,
// failed or not, and stays 4 s. Its texts are plain text.
#include <string>

#include "Foundation/Ref.h"
#include "OFNotificationView.h"

class OFServerNotification;
class UIImageView;

class OFServerNotificationView : public OFNotificationView {
    NS_CLASS(OFServerNotificationView, OFNotificationView)

    static std::string notificationViewName() { return "ServerNotificationView"; }

    // Nothing for a nil notification; clears the stored default notice.
    static void showServerNotification(OFServerNotification* notification, UIView* view);
    void configureServerNotification(OFServerNotification* notification, UIView* view);

    void _loadImagesWithNotification(OFServerNotification* notification);
    void _setImageViewImage(OFImageView* imageView, const std::string& backupDefaultImage,
                            const std::string& defaultImageName, const std::string& desiredImageUrl);
    void _updateText(OFServerNotification* notification);
    void _updateNumber(OFServerNotification* notification);
    void _imageFinishedDownloading();

    OFImageView* icon() const { return icon_; }
    UILabel* twoLineTopLabel() const { return twoLineTopLabel_; }
    UILabel* twoLineBottomLabel() const { return twoLineBottomLabel_; }
    UILabel* numberLabel() const { return numberLabel_; }
    UIImageView* smallRivorIconForNumber() const { return smallRivorIconForNumber_; }
    int downloadsNeeded() const { return miDownloadsNeeded; }
    int downloadsDone() const { return miDownloadsDone; }

private:
    Ref<OFImageView> icon_;
    Ref<UILabel> twoLineTopLabel_;
    Ref<UILabel> twoLineBottomLabel_;
    Ref<UILabel> numberLabel_;
    Ref<UIImageView> smallRivorIconForNumber_;
    bool settingUpView = false;
    int miDownloadsNeeded = 0;
    int miDownloadsDone = 0;
};
