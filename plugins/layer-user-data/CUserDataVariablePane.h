#pragma once

// One row of the user-data palette: a variable's name above its value, as its format strategy shows it (the plain
// value without one), and the strategy's icon at the right.

#include "views/CPane.h"

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/ui/Appearance.h"

class CUserDataFormatStrategy;
class CVariable;

class CUserDataVariablePane : public CPane {
public:
    CUserDataVariablePane(CView* enclosure, CBureaucrat* supervisor, short width, short height);
    ~CUserDataVariablePane() override;
    CUserDataVariablePane(const CUserDataVariablePane&) = delete;
    CUserDataVariablePane& operator=(const CUserDataVariablePane&) = delete;

    // Takes the variable's name and its value as text.
    virtual void SetVariable(CVariable& variable);
    // The pane owns the icon from now on; the one it had is disposed of.
    virtual void SetIcon(CIconHandle icon);
    virtual void SetStrategy(CUserDataFormatStrategy* strategy);
    virtual void SetName(const CBetterString& text) { name = text; }
    virtual void SetValueAsString(const CBetterString& text) { value = text; }
    virtual void SetDisplayString(const CBetterString& text) { display = text; }
    virtual const CBetterString& GetName() const { return name; }
    virtual const CBetterString& GetValueAsString() const { return value; }
    virtual const CBetterString& GetDisplayString() const { return display; }
    virtual void DrawValue();
    virtual void DrawName();
    virtual void DrawIcon();

    void Draw(const Rect* area) override;
    void DoClick(Point, short, long) override { }

    CVariable* GetVariable() const { return variable; }
    CUserDataFormatStrategy* GetStrategy() const { return strategy; }
    CIconHandle GetIcon() const { return icon; }

private:
    void DrawLine(const CBetterString& text, short top, short bottom, ThemeFontID font, short truncation);

    CVariable* variable = nullptr;
    CUserDataFormatStrategy* strategy = nullptr;
    CIconHandle icon = nullptr;
    CBetterString name;
    CBetterString value;
    CBetterString display;
};
