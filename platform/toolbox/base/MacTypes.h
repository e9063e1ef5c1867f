#pragma once

// The basic types and records of the Mac toolbox, as the rest of the system names them.

#include <cstddef>
#include <cstdint>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef unsigned char Boolean;
typedef float Float32;
typedef double Float64;
typedef long Size;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef char* Ptr;
typedef Ptr* Handle;
typedef long (*ProcPtr)();
typedef UInt16 UniChar;
typedef UniChar* UniCharPtr;
typedef unsigned long UniCharCount;
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;
typedef SInt16 ScriptCode;
typedef SInt16 LangCode;
typedef SInt16 RegionCode;
typedef SInt32 Fixed;
typedef SInt32 Fract;
typedef UInt32 UnsignedFixed;
typedef short ShortFixed;
typedef SInt16 ResID;
typedef SInt16 ResAttributes;
typedef SInt16 ResFileRefNum;
typedef SInt16 ResourceCount;
typedef SInt16 ResourceIndex;
typedef SInt16 ResFileAttributes;
typedef SInt32 Duration;
typedef UInt32 OptionBits;
typedef SInt16 CharParameter;
typedef UInt8 Style;
typedef SInt16 StyleParameter;

enum { noErr = 0 };

// Pascal strings: a length byte followed by up to 255 Mac Roman characters.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str32[33];
typedef unsigned char Str31[32];
typedef unsigned char Str27[28];
typedef unsigned char Str15[16];
typedef unsigned char* StringPtr;
typedef StringPtr* StringHandle;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;
typedef const unsigned char* ConstStr63Param;
typedef const unsigned char* ConstStr31Param;
typedef const unsigned char* ConstStr32Param;
typedef const unsigned char* ConstStr27Param;
typedef const unsigned char* ConstStr15Param;

struct Point {
    SInt16 v;
    SInt16 h;
};
typedef Point* PointPtr;

struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};
typedef Rect* RectPtr;

struct FixedPoint {
    Fixed x;
    Fixed y;
};

struct FixedRect {
    Fixed left;
    Fixed top;
    Fixed right;
    Fixed bottom;
};

struct NumVersion {
    UInt8 majorRev;
    UInt8 minorAndBugRev;
    UInt8 stage;
    UInt8 nonRelRev;
};

enum {
    developStage = 0x20,
    alphaStage = 0x40,
    betaStage = 0x60,
    finalStage = 0x80
};

struct UnsignedWide {
    UInt32 hi;
    UInt32 lo;
};

struct wide {
    SInt32 hi;
    UInt32 lo;
};

// Builds a four-character code with its first character in the most significant byte (the same value
// as the compiler gives a multi-character literal such as 'PICT').
constexpr FourCharCode FOUR_CHAR_CODE(const char (&text)[5])
{
    return (FourCharCode(UInt8(text[0])) << 24) | (FourCharCode(UInt8(text[1])) << 16) |
           (FourCharCode(UInt8(text[2])) << 8) | FourCharCode(UInt8(text[3]));
}

#ifndef nil
#define nil nullptr
#endif
