#pragma once

// The user-data palette: a mini menu bar whose commands show or hide groups of variables, and a scrolling list of
// one row per shown variable of the layer it shows. The shown groups are kept in the preferences ('UsrD' 128).

#include "plugin-host/CPIPalette.h"

#include <set>

class CLayer;
class CMiniMBarPane;
class CUserData;
class CUserDataArrayPane;
class CUserDataFormatStrategy;
class CVariable;
class CVariableList;
class CBetterString;

class CUserDataPalette : public CPIPalette {
public:
    enum : short { kFirstGroup = 2, kLastGroup = 8, kUnformattedGroup = 8, kRowHeight = 40 };
    // The command offsets from the resource base: show every group, hide every group, then 2 to 8 one group each.
    enum : short { kShowAllCommand = 0, kHideAllCommand = 1 };

    CUserDataPalette(CPaletteDock* dock, CUserData* module);
    ~CUserDataPalette() override;
    CUserDataPalette(const CUserDataPalette&) = delete;
    CUserDataPalette& operator=(const CUserDataPalette&) = delete;

    // Rebuilds the rows for the layer (null: none, and the title without a layer).
    virtual void UpdateUserDataInfo(CLayer* layer);
    virtual void SaveSettingsToPrefs();
    virtual void LoadSettingsFromPrefs();
    void DoCommand(long command) override;
    void UpdateMenus() override;

    CLayer* GetShownLayer() const { return shownLayer; }
    const std::set<SInt16>& GetShownGroups() const { return shownGroups; }
    const std::set<SInt16>& GetPresentGroups() const { return presentGroups; }
    CUserDataArrayPane* GetArrayPane() const { return arrayPane; }
    CMiniMBarPane* GetMenuBar() const { return menuBar; }

private:
    CUserData* Module() const;
    void BuildPanes();
    void SetTitleText(const CBetterString& title);
    void DeleteRows();
    void AddRow(CVariable& variable, CUserDataFormatStrategy* strategy);
    void AddFormattedRows(CVariableList& data);
    void AddUnformattedRows(CVariableList& data);
    bool Shows(SInt16 group) const { return shownGroups.count(group) != 0; }
    void ShowAllGroups();

    CLayer* shownLayer = nullptr;
    CMiniMBarPane* menuBar = nullptr;
    CUserDataArrayPane* arrayPane = nullptr;
    std::set<SInt16> shownGroups;
    std::set<SInt16> presentGroups;
};
