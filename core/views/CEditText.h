#pragma once

#include "views/CPanorama.h"

// A text pane. Only what showing a text needs so far: it keeps its own copy of the text and draws it wrapped
// in its frame, in its font and size.
class CEditText : public CPanorama {
public:
    CEditText(
        CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl, long lineWidth);
    ~CEditText() override;

    void Specify(Boolean editable, Boolean selectable, Boolean stylable);
    // Copies the text of text; a null handle empties the pane.
    virtual void SetTextHandle(Handle text);
    // The pane's own text; never null.
    Handle GetTextHandle() const { return textHandle; }
    virtual void SetFontNumber(short font);
    virtual void SetFontSize(short size);
    short GetFontNumber() const { return fontNumber; }
    short GetFontSize() const { return fontSize; }
    long GetLineWidth() const { return lineWidth; }
    Boolean IsEditable() const { return editable; }
    Boolean IsSelectable() const { return selectable; }
    Boolean IsStylable() const { return stylable; }

    void Draw(const Rect* area) override;

protected:
    Handle textHandle;
    long lineWidth;
    short fontNumber;
    short fontSize;
    Boolean editable;
    Boolean selectable;
    Boolean stylable;
};
