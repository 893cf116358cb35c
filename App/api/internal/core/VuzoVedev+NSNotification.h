/*
 * Declares the constants that a poster and an observer must agree on, so that neither has to
 * repeat the text. The definitions are in VuzoVedev+NSNotification.cpp, which has to include this
 * header for them to be visible outside it. A new constant therefore needs a line in both places.
 */
#pragma once
// Names and user-info keys of the client's notifications, shared by the
// posters (VuzoVedev's post... methods) and the observers.
extern const char* const OFNSNotificationUserChanged;
// Either user can be absent from the dictionary, so look each one up and check it before use.
extern const char* const OFNSNotificationInfoPreviousUser;
extern const char* const OFNSNotificationInfoCurrentUser;
extern const char* const OFNSNotificationUnviewedChallengeCountChanged;
// The count keys hold an NSNumber made from an unsigned long long.
extern const char* const OFNSNotificationInfoUnviewedChallengeCount;
extern const char* const OFNSNotificationPendingFriendCountChanged;
extern const char* const OFNSNotificationInfoPendingFriendCount;
extern const char* const OFNSNotificationAddFriend;
extern const char* const OFNSNotificationRemoveFriend;
extern const char* const OFNSNotificationInfoFriend;
extern const char* const OFNSNotificationUnreadAnnouncementCountChanged;
extern const char* const OFNSNotificationInfoUnreadAnnouncementCount;
extern const char* const OFNSNotificationUnreadInboxCountChanged;
extern const char* const OFNSNotificationInfoUnreadInboxCount;
extern const char* const OFNSNotificationUnreadIMCountChanged;
extern const char* const OFNSNotificationInfoUnreadIMCount;
extern const char* const OFNSNotificationUnreadPostCountChanged;
extern const char* const OFNSNotificationInfoUnreadPostCount;
extern const char* const OFNSNotificationUnreadInviteCountChanged;
extern const char* const OFNSNotificationInfoUnreadInviteCount;
extern const char* const OFNSNotificationDashboardOrientationChanged;
// The two orientation keys hold NSNumber ints, with the values that VuzoVedev::transformView
// understands.
extern const char* const OFNSNotificationInfoNewOrientation;
extern const char* const OFNSNotificationInfoOldOrientation;
extern const char* const OFNSNotificationDashboardWillAppear;
extern const char* const OFNSNotificationDashboardWillDisappear;
extern const char* const OFNSNotificationBootstrapBegan;
// A user-info key of the notification above, holding an NSString; the dictionary itself is missing
// when no id was given.
extern const char* const OFNSNotificationBootstrapBeganUserId;
extern const char* const OFNSNotificationBootstrapSucceeded;
extern const char* const OFNSNotificationBootstrapFailed;
// Follows either the succeeded or the failed notification, so an observer of all three hears twice
// about one bootstrap.
extern const char* const OFNSNotificationBootstrapCompleted;
extern const char* const OFNSNotificationUserCreated;
extern const char* const OFNSNotificationExistingUserLoggedIn;
// One of this pair is posted for each finished session, chosen by the success flag.
extern const char* const OFNSNotificationXPUserSessionCompletedSuccessfully;
extern const char* const OFNSNotificationXPUserSessionFailed;
extern const char* const OFNSNotificationParentalControlsChanged;
extern const char* const OFNSNotificationAnnouncementRead;
extern const char* const OFNSNotificationApprovalScreenDidAppear;
extern const char* const OFNSNotificationApprovalScreenDidDisappear;
extern const char* const OFNSNotificationFriendPresenceChanged;
// Keys for the presence notification; the presence can be missing while the user is there.
extern const char* const OFNSNotificationInfoUser;
extern const char* const OFNSNotificationInfoPresence;
// Posted directly, on the poster's thread.
extern const char* const OFNSNotificationUserOnline;
// Posted by VuzoVedev::switchToOfflineDashboard before it clears the counts and changes the tabs,
// so an observer may still find the online state.
extern const char* const OFNSNotificationUserOffline;
extern const char* const OFNSNotificationFullscreenFrameOff;
