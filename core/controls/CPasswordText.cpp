/*
 * Replaces TextEdit's drawing and measuring with two hooks that treat each character as a bullet,
 * leaving the text itself untouched. InstallHooks puts them into the TextEdit record whenever one
 * is made.
 */
#include "controls/CPasswordText.h"

#include "toolbox/ui/TextEdit.h"

#include <string>

TCL_DEFINE_CLASS_INFO(CPasswordText)

namespace {

void DrawBullets(unsigned short, unsigned short drawLen, const void*, TEPtr, TEHandle)
{
    std::string bullets(drawLen, char(CPasswordText::kMaskCharacter));
    DrawText(bullets.data(), 0, short(bullets.size()));
}

unsigned short BulletsWidth(unsigned short textLen, unsigned short, const void*, TEPtr, TEHandle)
{
    // All characters have the width of one bullet: 5 characters with a 7-pixel bullet measure 35.
    const char bullet = char(CPasswordText::kMaskCharacter);
    return UInt16(TextWidth(&bullet, 0, 1) * textLen);
}

} // namespace

CPasswordText::CPasswordText() = default;

CPasswordText::CPasswordText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short lineWidth, bool hScroll)
    : CDialogText(enclosure, nullptr, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, lineWidth, hScroll, false,
        kUnlimitedLength, true)
{
    // The dialog text's supervisor must be a view; this one may be any bureaucrat.
    IBureaucrat(supervisor);
    // The base constructor made the record before this class's hooks could be reached.
    InstallHooks();
}

CPasswordText::~CPasswordText()
{
    if (macTE) {
        // A null hook brings back TextEdit's default. TECustomHook hands the previous hook back in
        // the same variable, so it is cleared again before the second call.
        UniversalProcPtr none = nullptr;
        TECustomHook(intDrawHook, &none, macTE);
        none = nullptr;
        TECustomHook(intWidthHook, &none, macTE);
    }
    DisposeTEDrawHookUPP(drawHook);
    DisposeTEWidthHookUPP(widthHook);
}

void CPasswordText::MakeMacTE()
{
    CDialogText::MakeMacTE();
    InstallHooks();
}

void CPasswordText::InstallHooks()
{
    // The procedure pointers are made once and reused if the record is made again.
    if (!drawHook)
        drawHook = NewTEDrawHookUPP(DrawBullets);
    if (!widthHook)
        widthHook = NewTEWidthHookUPP(BulletsWidth);
    auto hook = reinterpret_cast<UniversalProcPtr>(drawHook);
    TECustomHook(intDrawHook, &hook, macTE);
    hook = reinterpret_cast<UniversalProcPtr>(widthHook);
    TECustomHook(intWidthHook, &hook, macTE);
    // Line breaks computed with the real character widths no longer hold.
    TECalText(macTE);
}
