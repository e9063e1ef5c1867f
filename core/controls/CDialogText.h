#pragma once

#include "views/CEditText.h"

// Broadcast by a dialog text after its text was changed by typing, Cut, Paste or Clear; the data points at a
// 32-bit copy of the field's view id (its item number in a dialog built from an item list).
enum : long { kDialogTextChanged = 'DIA0' };

// The edit field of dialogs: an edit text, never styled, with a required flag and a maximum length. It validates
// itself when the user tries to leave it (when asked to) and reports what is wrong in stop alert 129; it draws an
// edit-text frame with a focus ring while it has the keyboard focus and can be made static.
class CDialogText : public CEditText {
public:
    enum : long { kUnlimitedLength = 2147483647 };
    enum : short { kFieldAlertID = 129, kFieldMessagesID = 133 };
    enum : short { kRequiredMessage = 1, kTooLongMessage = 2, kNotANumberMessage = 3, kOutOfRangeMessage = 4 };

    CDialogText();
    CDialogText(CView* enclosure, CView* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, Boolean hScroll, Boolean required, long maxLength,
        Boolean validateOnLeaving);
    // A field being destroyed never refuses to give up the focus.
    ~CDialogText() override;

    void IDialogText(CView* enclosure, CView* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth);
    // Bytes 46-47 required, 48-49 validate on leaving, 50-53 maximum length follow the edit text's part.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    virtual void SetConstraints(Boolean required, long maxLength);
    virtual void SetEditable(Boolean editable);
    virtual short GetHelpBalloonState();
    // The first 255 characters.
    virtual void GetTextString(Str255 text);
    virtual Boolean Validate();
    // Shows message index of 'STR#' 133 as ^0 of stop alert 129, the text selected; ^1 to ^3 as the caller set.
    virtual void ReportInvalidText(short index);
    virtual void MakeBorder();
    virtual void SetStatic(Boolean isStatic);
    virtual void DoSetEditable(Boolean editable);

    Boolean IsRequired() const { return (flags & kRequired) != 0; }
    Boolean ValidatesOnLeaving() const { return (flags & kValidateOnLeaving) != 0; }
    long GetMaxLength() const { return maxLength; }

    // A disabled field's frame is drawn dimmed.
    void Enable() override;
    void Disable() override;
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    Boolean BecomeGopher(Boolean become) override;
    Boolean CanBeGopher() override;
    void SetFocus(bool focus) override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    enum : SInt32 { kRequired = 1 << 0, kValidateOnLeaving = 1 << 1 };

    // The lines sit centred in the requested height; then the border.
    void CentreAndFrame(short requestedHeight);
    void TellChanged();

    SInt32 flags;
    SInt32 maxLength;
};

TCL_DECLARE_CLASS_INFO(CDialogText)
