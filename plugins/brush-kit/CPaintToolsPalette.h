#pragma once

// The paint palette: the tool bar of the twenty tools and the option panes beside it, each hidden until a tool
// that uses it is chosen. The tool bar's commands go to the paint module.

#include "plugin-host/CPIPalette.h"

class CPaintToolsModule;
class CPane;
class CToolBarPane;

class CPaintToolsPalette : public CPIPalette {
public:
    CPaintToolsPalette(CPaletteDock* dock, CPaintToolsModule* module);

    void DoCommand(long command) override;
    CToolBarPane* GetToolBar() const { return itsToolBar; }

private:
    // The density-calibration stamp's text colour with its label, and its box for a transparent layer.
    void MakeStampTextPanes(CPane* main, CPaintToolsModule* module);

    CToolBarPane* itsToolBar = nullptr;
};
