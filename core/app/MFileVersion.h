#pragma once

#include "foundation/CBetterString.h"

// A version number: major, minor and bug-fix numbers, a build type and build number. Versions compare by major,
// minor and bug-fix only: 2.1.3b12 equals 2.1.3.
class MFileVersion {
public:
    enum XBuildType : UInt8 { kRelease = 0, kDevelopment = 1, kAlpha = 2, kBeta = 3 };

    MFileVersion(UInt32 major, UInt32 minor, UInt32 bugFix, UInt32 build = 0, XBuildType type = kRelease);
    // The four bytes of a packed version: major in BCD, minor and bug-fix in the two nibbles, the stage (0x20
    // development, 0x40 alpha, 0x60 beta, else release), the build in BCD.
    static MFileVersion FromRawVersion(UInt32 raw);
    // The version of the running application's bundle.
    static MFileVersion OfRunningApplication();

    void SetFromRawVersion(UInt32 raw);
    // "2.1.3", or "2.1.3b12" for a development, alpha or beta build.
    CBetterString GetVersionString() const;

    UInt32 Major() const { return major; }
    UInt32 Minor() const { return minor; }
    UInt32 BugFix() const { return bugFix; }
    UInt32 Build() const { return build; }
    XBuildType BuildType() const { return buildType; }
    UInt32 RawVersion() const { return raw; }

    friend bool operator==(const MFileVersion& a, const MFileVersion& b) { return a.Key() == b.Key(); }
    friend bool operator!=(const MFileVersion& a, const MFileVersion& b) { return !(a == b); }
    friend bool operator<(const MFileVersion& a, const MFileVersion& b) { return a.Key() < b.Key(); }
    friend bool operator>(const MFileVersion& a, const MFileVersion& b) { return b < a; }

private:
    struct CompareKey {
        UInt32 major, minor, bugFix;
        auto operator<=>(const CompareKey&) const = default;
    };
    CompareKey Key() const { return { major, minor, bugFix }; }

    UInt32 major = 0;
    UInt32 minor = 0;
    UInt32 bugFix = 0;
    UInt32 build = 0;
    XBuildType buildType = kRelease;
    UInt32 raw = 0;
};
