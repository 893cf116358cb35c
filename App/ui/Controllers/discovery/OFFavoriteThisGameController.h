#pragma once
// The form behind the fan club's first row ("FavoriteThisGame"): a star that
// adds the stack's game to the player's favourites or takes it out and, while
// it is a favourite, a comment area with a "Submit" button. The state is read
// from the server each time the screen shows; a failed request leaves what
// is shown as it was. The comment area fades in and out in portrait and
// slides in beside the star in landscape.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class OFInvocation;
class OFMultilineTextField;
class UIButton;
class UILabel;
class UIView;

class OFFavoriteThisGameController : public OFFormControllerHelper {
    NS_CLASS(OFFavoriteThisGameController, OFFormControllerHelper)

    static constexpr double kReviewAreaDuration = 0.325;

    ~OFFavoriteThisGameController() override;

    UIButton* favoriteButton() const { return mFavoriteButton; }
    UILabel* descriptionLabel() const { return mDescriptionLabel; }
    OFMultilineTextField* reviewTextField() const { return mReviewTextField; }
    UIView* reviewArea() const { return mReviewArea; }
    bool isFavorite() const { return mIsFavorite; }

    // The stack's game.
    std::string getClientApplicationId() const;
    std::string getClientApplicationName() const;

    // --- form settings --------------------------------------------------------------------
    std::string singularResourceName() override { return ""; }
    std::string getFormSubmissionUrl() override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    void registerActionsNow() override {}
    void onFormSubmitted(NSObject* resources) override;

    void viewWillAppear(bool animated) override;

    // --- actions and replies --------------------------------------------------------------
    void onFavoritePressed();
    void onSubmitReviewPressed();
    void onReviewLoaded(NSObject* series);
    void onGameIsFavorite(const std::string& comment);
    void onGameIsNotFavorite();
    void onIsFavoriteChanged();
    void onRequestSucceeded();
    void onReviewSubmitted();
    void onRequestFailed();
    void updateState(bool withComment, bool makeFavorite, OFInvocation* success);
    void setReviewAreaAvailable(bool available, bool animate);

private:
    void setButtonImage(const std::string& name);
    // A reply for a screen no longer on its stack is dropped.
    bool stillShown() const;
    std::string commentText() const;

    Ref<UIButton> mFavoriteButton;
    Ref<UILabel> mDescriptionLabel;
    Ref<OFMultilineTextField> mReviewTextField;
    Ref<UIView> mReviewArea;
    bool mIsFavorite = false;
};
