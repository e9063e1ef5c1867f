#pragma once

// The monochromator palette: one control pane per monochromator in a scrolling column.

#include "plugin-host/CPIPalette.h"
#include "shared/devices/CPolychromDevice.h"

class CPolychromControlPane;
class CViewArrayPane;

class CPolychromPalette : public CPIPalette {
public:
    enum : short { kPaneHeight = 104 };

    CPolychromPalette(CPaletteDock* dock, CModule* module);

    // The scroll pane and the column of control panes.
    virtual void InitialiseArrayPanes();
    // A control pane for the device at the end of the column; index groups its store buttons.
    virtual CPolychromControlPane* CreateMonochromatorPane(CPolychromDevice* device, short index);

    CViewArrayPane* GetArrayPane() const { return itsArrayPane; }
    // The control pane of a device, or null.
    CPolychromControlPane* FindControlPane(CPolychromDevice* device) const;

private:
    CViewArrayPane* itsArrayPane = nullptr;
};
