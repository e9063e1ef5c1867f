#pragma once

#include "controls/CDialogText.h"

// A dialog field that shows one bullet for each character it holds, while its text stays the real characters.
// Caret, selection and clicks fall on the bullets.
class CPasswordText : public CDialogText {
public:
    enum : UInt8 { kMaskCharacter = 0xA5 };

    CPasswordText();
    // Not required, of any length, validated when the user leaves it.
    CPasswordText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, bool hScroll);
    ~CPasswordText() override;

    void MakeMacTE() override;

private:
    void InstallHooks();

    TEDrawHookUPP drawHook = nullptr;
    TEWidthHookUPP widthHook = nullptr;
};

TCL_DECLARE_CLASS_INFO(CPasswordText)
