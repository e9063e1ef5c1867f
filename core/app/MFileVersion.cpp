#include "app/MFileVersion.h"

#include "toolbox/CoreFoundation/CFBundle.h"

#include <string>

namespace {

UInt32 FromBCD(UInt8 byte)
{
    return UInt32((byte >> 4) * 10 + (byte & 0x0F));
}

MFileVersion::XBuildType TypeOfStage(UInt8 stage)
{
    switch (stage) {
    case 0x20:
        return MFileVersion::kDevelopment;
    case 0x40:
        return MFileVersion::kAlpha;
    case 0x60:
        return MFileVersion::kBeta;
    default:
        return MFileVersion::kRelease;
    }
}

} // namespace

MFileVersion::MFileVersion(UInt32 aMajor, UInt32 aMinor, UInt32 aBugFix, UInt32 aBuild, XBuildType type)
    : major(aMajor)
    , minor(aMinor)
    , bugFix(aBugFix)
    , build(aBuild)
    , buildType(type)
{
}

MFileVersion MFileVersion::FromRawVersion(UInt32 raw)
{
    MFileVersion version(0, 0, 0);
    version.SetFromRawVersion(raw);
    return version;
}

MFileVersion MFileVersion::OfRunningApplication()
{
    return FromRawVersion(CFBundleGetVersionNumber(CFBundleGetMainBundle()));
}

void MFileVersion::SetFromRawVersion(UInt32 rawVersion)
{
    raw = rawVersion;
    major = FromBCD(UInt8(rawVersion >> 24));
    minor = (rawVersion >> 20) & 0x0F;
    bugFix = (rawVersion >> 16) & 0x0F;
    buildType = TypeOfStage(UInt8(rawVersion >> 8));
    build = FromBCD(UInt8(rawVersion));
}

CBetterString MFileVersion::GetVersionString() const
{
    static const char kStageLetters[] = { 0, 'd', 'a', 'b' };
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(bugFix);
    if (buildType != kRelease)
        text += kStageLetters[buildType] + std::to_string(build);
    return CBetterString(text.c_str());
}
