#pragma once

// The objective section of the microscope palette: the turret's places as a bar of tool buttons, each showing the
// objective type it holds (chosen from its pop-out list, and written into the stand), the next and previous
// buttons that step the turret round, a picture of the current objective and its neighbours, the position number
// and the auto-lowering switch. Only a motorised turret is moved from here; a turret that can only be read puts
// the bar back to its place.

#include "views/CPane.h"

class CColourPane;
class CColourTextPane;
class CMicroscope;
class CNewIconButton;
class CNewIconPane;
class CObjectivePane;
class CPanorama;
class CToolBarPane;

class CObjective : public CPane {
public:
    // Commands: the objective types of the buttons, then the section's own buttons.
    enum : long {
        kFirstTypeCommand = 8010,
        kLastTypeCommand = 8021,
        kNextCommand = 8050,
        kPreviousCommand = 8051,
        kScrollRightCommand = 8052,
        kScrollLeftCommand = 8053,
        kLoweringOnCommand = 8054,
        kLoweringOffCommand = 8055
    };

    CObjective(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    virtual void IObjective();
    // The places shown: the lesser of count and the bar's buttons; the bar's scroll range follows.
    virtual void SetObjectiveCount(short count);
    virtual void SelectNextObjective();
    virtual void SelectPreviousObjective();
    // Presses button p of the bar and sends its command (which moves a motorised turret); nothing outside 1 to
    // the place count or for the button already current.
    virtual void SelectObjectivePosition(long position);
    virtual void MicSelected(CMicroscope* microscope);
    virtual void MicroscopeToPalette();
    virtual void ScrollObjBarIntoView();
    virtual void UpdateObjBarScrollControls();
    virtual void UpdateObjectiveDisplay();
    // The type, colour and lens of a place; places wrap once round the turret. Null outputs are skipped.
    virtual void GetObjectiveInfo(long position, RGBColor* colour, unsigned char* lens, long* type);
    // Puts the type into the place's button from the button's pop-out list.
    virtual void SetObjectiveInfo(long position, long type);
    virtual void GetObjectiveSetFromMicroscope();
    virtual void PutObjectiveSetToMicroscope();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    // The bar and the turret stay centred, the buttons, the decoration and the read-out beside the turret.
    void ChangeSize(const Rect* delta, Boolean redraw) override;

    CToolBarPane* GetToolBar() const { return itsToolBar; }
    CPanorama* GetPanorama() const { return itsPanorama; }
    CObjectivePane* GetTurretPicture() const { return itsPicture; }
    CColourTextPane* GetPositionReadout() const { return itsReadout; }
    CNewIconButton* GetScrollLeftButton() const { return itsScrollLeft; }
    CNewIconButton* GetScrollRightButton() const { return itsScrollRight; }
    CNewIconButton* GetPreviousButton() const { return itsPrevious; }
    CNewIconButton* GetNextButton() const { return itsNext; }
    CNewIconButton* GetLoweringButton() const { return itsLowering; }
    long GetVisibleButtons() const { return itsVisible; }
    long GetScrollRange() const { return itsScrollRange; }
    long GetPositionCount() const { return itsPositionCount; }

private:
    long ButtonCount() const;
    short ButtonWidth() const;
    long CurrentTool() const;
    void DisableToolBar();
    void PlaceBesideTurret(Boolean redraw);

    CPanorama* itsPanorama = nullptr;
    CToolBarPane* itsToolBar = nullptr;
    CObjectivePane* itsPicture = nullptr;
    CColourTextPane* itsReadout = nullptr;
    CNewIconButton* itsScrollLeft = nullptr;
    CNewIconButton* itsScrollRight = nullptr;
    CNewIconButton* itsPrevious = nullptr;
    CNewIconButton* itsNext = nullptr;
    CNewIconButton* itsLowering = nullptr;
    CColourPane* itsBackground = nullptr;
    CPane* itsBar = nullptr;
    CNewIconPane* itsDecoration = nullptr;
    long itsVisible = 0;
    long itsScrollRange = 0;
    long itsPositionCount = 0;
    bool itsUpdating = false;
};

// The colour and lens of an objective type in the turret picture.
void ObjectiveColour(long type, RGBColor* colour, bool* lens);
