#pragma once

// A tool set in a view: a pane sized to the set's grid that draws its buttons, tracks clicks with their delayed
// pop-up menus and turns each click into a command for its supervisor and a change for its dependents:
// 'TOOL' with the result code after a button command or a selection by command, 'TMNU' with (menu ID << 16) |
// item after a menu choice, and 'mupq' with a ToolMenuRequest just before a button's ordinary menu pops up, so
// that dependents can enable and mark its items. It keeps the selected tool, answers key equivalents (from the
// 'TKEQ' resource of its ID and added at run time) and lets a button be dragged out with a control-click as a
// 'Butn' drag. Its providers can send 'TOOL' (a command to select in the low word) and 'KKEY' (a key in the low
// byte, the event's modifiers in the high word).

#include "controls/ToolSets.h"
#include "views/CPane.h"

#include <vector>

enum : long { kToolChange = 'TOOL', kToolMenuChange = 'TMNU', kToolMenuRequest = 'mupq', kToolKeyChange = 'KKEY' };
enum : FourCharCode { kButtonDragFlavor = 'Butn' };

// What 'mupq' carries.
struct ToolMenuRequest {
    MenuRef menu;
    short menuID;
};

class CToolBarPane : public CPane {
public:
    CToolBarPane();
    // The tool set of 'TLST' resID (missing: failure -108), its second colour from the general preferences'
    // tool-bar colour when there is one; the pane takes the size of the set's grid.
    CToolBarPane(CView* enclosure, CBureaucrat* supervisor, short resID);
    ~CToolBarPane() override;

    void IToolBarPane(CView* enclosure, CBureaucrat* supervisor, short resID);

    virtual short GetCurrentToolID();
    virtual long GetCurrentToolCmd();
    virtual short GetCmdModifiers();
    virtual void DragToolButton(Point where);
    virtual MenuRef GetButtonMenu(short cmd);
    virtual void SelectToolCmd(short cmd);
    virtual void SetToolIcon(short cmd, short icon);
    virtual short GetToolIcon(short cmd);
    virtual button** GetCmdButton(short cmd);
    virtual short GetToolType(short cmd);
    virtual void GetToolPosition(short cmd, short* row, short* column);
    virtual void SetSubMenuDelay(short ticks);
    virtual short GetSubMenuDelay();
    virtual void EnableToolCmd(short cmd, unsigned char enable);
    virtual void InsertCmdButton(short cmd, short afterCmd, short icon, short type, short menuID, short unused);
    virtual void KeySelect(char key, short modifiers);
    virtual void AddKeyEquivalent(long cmd, char key, short modifiers);
    virtual void SimulateToolClick(short cmd);
    virtual void RequestMenuUpdate(MenuRef menu, short menuID);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Prepare(Boolean force) override;
    void Draw(const Rect* area) override;

    // The set's menu callback: a menu update request for ordinary menus (pop-out menus have negative IDs).
    static void ReqMenuCallBackProc(void* pane, MenuRef menu, short menuID);

    toolSet** GetToolSet() const { return itsToolSet; }

    Boolean allowDragging;

protected:
    struct KeyEquivalent {
        short command;
        char key;
        unsigned char modifiers;
    };

    // Resizes the pane to the set's grid.
    void FitToGrid();
    // The list button with that command; null if none.
    button** FindListButton(short cmd) const;
    short ButtonIndex(button** b) const;

    toolSet** itsToolSet;
    long currentToolCmd;
    short cmdModifiers;
    short resID;
    std::vector<KeyEquivalent> keyEquivalents;
};

TCL_DECLARE_CLASS_INFO(CToolBarPane)
