#pragma once

// The naming dialog of saving several files: it edits a working copy of the naming rules, greys the fields that
// the switches turn off, shows the name the second layer would get, and enables OK only while the rules make a
// name of some part.

#include "files/CSFSaveMultipleFileInfo.h"
#include "files/CSaveFilterOptionsDirector.h"

class CBenchMainDocument;

class CSFSaveAsMultipleFileNames : public CSaveFilterOptionsDirector {
public:
    enum : short { kNamingDialogID = 403 };
    enum : short {
        kOKItem = 1,
        kUseBaseNameItem = 3,
        kUseLayerNameItem = 4,
        kUseNumberItem = 5,
        kByPositionItem = 6,
        kByStartAndStepItem = 7,
        kStartItem = 8,
        kStepItem = 10,
        kPadItem = 11,
        kDigitsItem = 12,
        kUseSuffixItem = 14,
        kSuffixItem = 15,
        kSeparatorItem = 17,
        kSelectedOnlyItem = 18,
        kDosNamesItem = 19,
        kExampleItem = 20
    };
    // Sent by the dialog's switches, items 3-7, 11, 14, 18 and 19 in that order.
    enum : long { kFirstSwitchCommand = 1039, kLastSwitchCommand = 1047 };

    // The working copy starts as the stored rules (or the defaults) and is shown at once.
    CSFSaveAsMultipleFileNames(CBenchMainDocument* document, short dialogID);
    CSFSaveAsMultipleFileNames(CDirectorOwner* owner, short dialogID);

    virtual void UpdateDialog();
    // Gives a typed text item the characters it lets in (its field type); other items have no such setting.
    virtual void SetTextAllowed(short item, short allowed);
    // Enables or disables a text item; a field that loses its state with the keyboard focus passes the focus on.
    virtual void SetTextItemState(short item, unsigned char enabled);
    // The item's state follows the control's value.
    virtual void IsEnabledBy(short item, short control);
    virtual void TextEnabledBy(short item, short control);
    // The text item is enabled while both controls are on.
    virtual void TextEnabledBy(short item, short first, short second);
    virtual void StructureToDialog();
    // Number fields that hold no number read as 0.
    virtual void DialogToStructure();
    virtual void SetInfo(CSFSaveMultipleFileInfo& info);
    virtual void GetInfo(CSFSaveMultipleFileInfo& info);
    // True when the name has at least one part: base name, layer name, number or suffix.
    bool CheckNamingValid() const;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

private:
    CSFSaveMultipleFileInfo mInfo;
};
