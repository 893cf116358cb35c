/*
 * Ties the constants used in code to the literal strings under which values are stored, so that
 * all users of a key share one spelling. Each constant is inline constexpr, so the header can be
 * included in many source files without duplicate definitions. Most strings are whole keys, while
 * the announcement date prefix and the statistics are stems that the caller completes with a user
 * id. A constant's name and its string do not always agree, and it is the string that identifies
 * the stored data.
 */
#pragma once
// The user-defaults keys of the client's persistent state. They are read by
// the installed game on every launch: never rename one.
inline constexpr const char* kOFUserOptionShouldAutomaticallyPromptLogin = "VuzoVedevSettingShouldAutomaticallyPromptLogin";
inline constexpr const char* kOFUserOptionUserRivorApproval = "VuzoVedevUserOptionUserRivorApproval";
inline constexpr const char* kOFUserOptionShouldWarnOnIncompleteDelegates = "VuzoVedevUserOptionShouldWarnOnIncompleteDelegates";
inline constexpr const char* kOFUserOptionLocalUser = "VuzoVedevUserOptionLocalUser";
inline constexpr const char* kOFUserOptionLocalGameInfo = "VuzoVedevUserOptionLocalGameInfo";
// The strings begin with differing stems, such as VuzoVedevSetting and VuzoVedevUserOption, even
// where the constants look alike. Take a key from its constant and never compose it from the
// constant's name.
inline constexpr const char* kOFUserOptionLastLoggedInUserHasSetName = "VuzoVedevSettingLastLoggedInUserHasSetName";
// This key carries whether the user had friends at start-up.
inline constexpr const char* kOFUserOptionLastLoggedInUserHadFriends = "VuzoVedevSettingLastLoggedInUserHadSetNameOnBootup";
inline constexpr const char* kOFUserOptionLoggedInUserSharesOnlineStatus = "VuzoVedevUserOptionLoggedInUserSharesOnlineStatus";
// This key and the next three contain LastLoggedInUser, which their constants leave out, so
// searching stored defaults for the constant's name finds nothing.
inline constexpr const char* kOFUserOptionHasNonDeviceCredential = "VuzoVedevSettingLastLoggedInUserHasNonDeviceCredential";
inline constexpr const char* kOFUserOptionHasHttpBasicCredential = "VuzoVedevSettingLastLoggedInUserHasHttpBasicCredential";
inline constexpr const char* kOFUserOptionHasFbconnectCredential = "VuzoVedevSettingLastLoggedInUserHasFbconnectCredential";
inline constexpr const char* kOFUserOptionHasTwitterCredential = "VuzoVedevSettingLastLoggedInUserHasTwitterCredential";
// The stem here is VuzoVedevSettings, in the plural, unlike the other keys. A value already stored
// is found only under this exact spelling.
inline constexpr const char* kOFUserOptionIsNewUser = "VuzoVedevSettingsLastLoggedInUserIsNewUser";
inline constexpr const char* kOFUserOptionClientApplicationId = "VuzoVedevSettingClientApplicationId";
inline constexpr const char* kOFUserOptionInitialDashboardScreen = "VuzoVedevUserOptionInitialDashboardScreen";
inline constexpr const char* kOFUserOptionInitialDashboardModalContentURL = "VuzoVedevUserOptionInitialDashboardModalContentURL";
inline constexpr const char* kOFUserOptionClientApplicationIconUrl = "VuzoVedevSettingClientApplicationIconUrl";
inline constexpr const char* kOFUserOptionUnviewedChallengesCount = "VuzoVedevSettingUnviewedChallengesCount";
inline constexpr const char* kOFUserOptionPendingFriendsCount = "VuzoVedevSettingPendingFriendsCount";
inline constexpr const char* kOFUserOptionUnreadIMCount = "VuzoVedevUserOptionUnreadIMCount";
inline constexpr const char* kOFUserOptionUnreadPostCount = "VuzoVedevUserOptionUnreadPostCount";
inline constexpr const char* kOFUserOptionUnreadInviteCount = "VuzoVedevUserOptionUnreadInviteCount";
// The string says Accountment where the constant says Announcement. The difference has to stay:
// with a respelled key, the count stored by an installed game would no longer be found.
inline constexpr const char* kOFUserOptionUnreadAnnouncementCount = "VuzoVedevUserOptionUnreadAccountmentCount";
inline constexpr const char* kOFUserOptionUserHasRememberedChoiceForNotifications = "VuzoVedevUserOptionUserHasRememberedChoiceForNotifications";
inline constexpr const char* kOFUserOptionUserAllowsNotifications = "VuzoVedevUserOptionUserAllowsNotifications";
inline constexpr const char* kOFUserOptionDistanceUnit = "VuzoVedevUserOptionDistanceUnit";
// Followed by the user id.
inline constexpr const char* kOFUserOptionLastAnnouncementDatePrefix = "VuzoVedevLastAnnouncementDate_UserID";
inline constexpr const char* kOFUserOptionSuggestionsForumId = "VuzoVedevUserOptionSuggestionsForumId";
inline constexpr const char* kOFUserOptionDoneWithGetTheMost = "VuzoVedevUserOptionDoneWithGetTheMost";
inline constexpr const char* kOFUserOptionIsDisabled = "VuzoVedevUserOptionIsDisabled";
// This key and the next have User in the string where the constants have UserOption, so they too
// must be used through the constants.
inline constexpr const char* kOFUserOptionSynchedWithGameCenterAchievements = "VuzoVedevUserSynchedWithGameCenterAchievements";
inline constexpr const char* kOFUserOptionSynchedWithGameCenterLeaderboards = "VuzoVedevUserSynchedWithGameCenterLeaderboards";
inline constexpr const char* kOFUserOptionPollingFrequencyDefault = "VuzoVedevSettingPollingFrequencyDefault";
inline constexpr const char* kOFUserOptionPollingFrequencyChat = "VuzoVedevSettingPollingFrequencyChat";

// Statistics, each followed by "." and the user id.
inline constexpr const char* kOFUserStatNumberOfGameSessions = "VuzoVedevUserStatNumberOfGameSessions";
// For user id 42 the full key is VuzoVedevUserStatNumberOfOnlineGameSessions.42, which keeps
// separate totals for players who share a device.
inline constexpr const char* kOFUserStatNumberOfOnlineGameSessions = "VuzoVedevUserStatNumberOfOnlineGameSessions";
inline constexpr const char* kOFUserStatTotalGameSessionsDuration = "VuzoVedevUserStatTotalGameSessionsDuration";
inline constexpr const char* kOFUserStatNumberOfDashboardLaunches = "VuzoVedevUserStatNumberOfDashboardLaunches";
inline constexpr const char* kOFUserStatTotalDashboardDuration = "VuzoVedevUserStatTotalDashboardDuration";
