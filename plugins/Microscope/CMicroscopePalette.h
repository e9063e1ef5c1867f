#pragma once

// The microscope manager's palette: a menu bar whose microscope menu chooses the current stand (and which holds
// the stand's own menus), the stand and objective sections, the light-path pop-up and the current stand's name.

#include "foundation/CPtrArray.h"
#include "plugin-host/CPIPalette.h"

class CBetterPopupPane;
class CColourTextPane;
class CMicroscope;
class CMiniMBarPane;
class CObjective;
class CStand;

class CMicroscopePalette : public CPIPalette {
public:
    enum : OSType { kSignature = 'LICA' };

    CMicroscopePalette(CPaletteDock* dock, CModule* module);

    void IMicroscopePalette();
    // Rebuilds the microscope menu: no stand, then each stand by its name, shown literally.
    virtual void SetDevices(CPtrArray<CMicroscope>* microscopes);
    virtual void UpdateLightPathList();
    virtual void MicSelected(CMicroscope* microscope);
    virtual void MicroscopeToPalette();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;

    CStand* GetStand() const { return itsStand; }
    CObjective* GetObjective() const { return itsObjective; }
    CMiniMBarPane* GetMenuBar() const { return itsMenuBar; }
    CBetterPopupPane* GetLightPathPopup() const { return itsLightPaths; }
    CColourTextPane* GetNameLine() const { return itsName; }

private:
    CStand* itsStand = nullptr;
    CObjective* itsObjective = nullptr;
    CMiniMBarPane* itsMenuBar = nullptr;
    CBetterPopupPane* itsLightPaths = nullptr;
    CColourTextPane* itsName = nullptr;
    CMicroscope* itsShown = nullptr;
    bool itsUpdating = false;
};
