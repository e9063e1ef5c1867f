#pragma once

// One row of the staged layer selection dialog: the property pop-up, the qualifier pop-up and the value control
// that suit the property, and the And/Or pop-up that joins the row to the next one.

#include "views/CPane.h"

struct tStageInfo;
class CBetterPopupPane;
class CDialogText;
class CIntegerText;
class CNeoArrowButton;
class CTimeEdit;

class CLSStagePane : public CPane {
public:
    enum : short {
        kPropertyMenu = 8953,
        kNameQualifiers = 8954,
        kChoiceQualifiers = 8955,
        kNumberQualifiers = 8956,
        kTimeQualifiers = 8957,
        kTypeValues = 8958,
        kJoinMenu = 8959,
        kLockedValues = 8961
    };
    enum : long { kUpCommand = 8961, kDownCommand = 8962 };
    enum : short { kLastProperty = 7, kNoTypeItem = 13 };

    // -108 when the property or And/Or pop-up cannot be made.
    CLSStagePane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    void DoCommand(long command) override;
    // Properties 1 to 7 other than the present one; anything else is ignored.
    virtual void SetProperty(short property);
    virtual short GetProperty();
    virtual void InstallQualifierMenus();
    virtual void DeleteObjects();
    virtual void GetStageParams(tStageInfo* stage);
    virtual void SetStageParams(const tStageInfo* stage);
    virtual void HideShowAORMenu(Boolean show);

    CBetterPopupPane* GetPropertyPopup() const { return itsPropertyPopup; }
    CBetterPopupPane* GetJoinPopup() const { return itsJoinPopup; }
    CBetterPopupPane* GetQualifierPopup() const { return itsQualifierPopup; }
    CBetterPopupPane* GetValuePopup() const { return itsValuePopup; }
    CDialogText* GetValueText() const { return itsValueText; }
    CNeoArrowButton* GetArrows() const { return itsArrows; }
    CTimeEdit* GetTimeEdit() const { return itsTimeEdit; }

    // The qualifier code of an item of a qualifier menu, 0 for none; and back, 0 for none.
    static short QualifierOfItem(short menu, short item);
    static short ItemOfQualifier(short menu, short qualifier);
    // The layer type of an item of the type menu (-1 for the last), and back (the last item for types without one).
    static short TypeOfItem(short item);
    static short ItemOfType(short type);

private:
    // Shows or hides the number field and its arrows, making the field the keyboard target when shown.
    void ShowNumberField(Boolean show);
    void MakeValueText(Boolean integer);
    void MakeArrows(short h);
    short QualifierMenu() const;

    CBetterPopupPane* itsPropertyPopup;
    CBetterPopupPane* itsJoinPopup;
    CBetterPopupPane* itsQualifierPopup;
    CBetterPopupPane* itsValuePopup;
    CDialogText* itsValueText;
    CNeoArrowButton* itsArrows;
    CTimeEdit* itsTimeEdit;
    short property;
};
