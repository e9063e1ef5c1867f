#pragma once

#include "views/CPane.h"

class CBetterString;
class CStaticText;
class CTurnDownButton;
class CTurnDownPanorama;

// One entry of a turn-down list: a disclosure triangle, a bold title and a content panorama shown while the
// triangle is open. Size changes are broadcast as 'CHSZ'.
class CTurnDownPane : public CPane {
public:
    // No memory for a part fails -108.
    CTurnDownPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    // While open, the pane's height follows its content's bounds.
    virtual void AdjustToContents();
    virtual void AdjustState();
    virtual void SetTitleText(const CBetterString& text);
    virtual void TurnItDown(unsigned char open);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    CTurnDownButton* GetButton() const { return button; }
    CTurnDownPanorama* GetContent() const { return panorama; }
    CStaticText* GetTitle() const { return title; }

private:
    void ResizeTo(long newHeight);

    CTurnDownButton* button;
    CTurnDownPanorama* panorama;
    CStaticText* title;
};
