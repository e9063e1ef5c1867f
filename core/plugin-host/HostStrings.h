#pragma once

// The host's session-log texts about plug-ins (items of STR# 139) and the levels they are logged at.

enum : short {
    kHostLogStrings = 139,
    kLogPlugInStarted = 5,
    kLogNotStarted = 7,
    kLogPlugInPrefix = 17,
    kLogPlugInFailed = 32,
    kLogObsolete = 34,
    kLogSkippedWithShift = 35,
    kLogCodeNotLoaded = 38,
    kLogBadInfoPlist = 39,
    kHostSplashStrings = 144,
    kSplashLoadingPlugIn = 2
};

enum : short { kLogStartedLevel = 0, kLogFailureLevel = 256, kLogSkippedLevel = 512, kLogWarningLevel = 512 };
