#pragma once

// A vertical text pane that the user clicks to edit: a one-line edit box is shown over it, and when the edit ends
// the new text replaces the old one and the pane broadcasts 'EVTC'. An empty text shows the default text.

#include "shared/widgets/CVerticalTextPane.h"

class CPopupEditText;

// Broadcast, without data, after the user has finished editing the text.
enum : long { kVerticalTextEdited = 'EVTC' };
// Broadcast by a dialog window for every click in it, with a pointer to the click's point.
enum : long { kDialogClicked = 'DgCl' };

class CEditableVerticalTextPane : public CVerticalTextPane {
public:
    CEditableVerticalTextPane() = default;
    // The box, when it is still there, is handed to this pane's supervisor.
    ~CEditableVerticalTextPane() override;

    // The pane template, then the edit box; the pane hears its window's broadcasts.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // Forgets the box when it goes.
    void RemoveProvider(CCollaborator* provider) override;
    void DoClick(Point hitPt, short modifiers, long when) override;

    virtual void SetDefaultText(const CBetterString* text);
    virtual void GetDefaultText(CBetterString* text) const;
    virtual CPopupEditText* GetBoxAddr() const;
    // An empty text shows the default text.
    void SetText(const CBetterString& text, TruncParam truncation, bool drawNow) override;
    virtual void SetEditable(bool on);
    virtual bool GetEditable() const;
    // The edit box, as wide as the pane is high, sharing the pane's vertical centre; hidden.
    virtual void MakeBox();
    // Takes the box's text and shows the pane again.
    virtual void TextChanged();

private:
    CPopupEditText* box = nullptr;
    CBetterString defaultText;
    bool editable = true;
    // Between a click that shows the box and the end of the edit.
    bool editing = false;
};

TCL_DECLARE_CLASS_INFO(CEditableVerticalTextPane)
