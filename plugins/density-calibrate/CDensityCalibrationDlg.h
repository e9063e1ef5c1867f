#pragma once

// The density calibration editor: it works on a copy of the current layer's calibration and edits one step, as
// a table of (raw, calibrated) points fitted by a polynomial of a chosen degree or as a formula built with an
// operator list, shows the mapping as a graph with its axes and as one line of text, keeps named step sets, and
// on OK writes the edited step into the current layer (undoably) or into every selected layer. A calibration
// whose first step is a ratio calibration keeps that step: only the second step is edited.

#include "image/CDensityCalibration.h"

#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CStringTable.h"

class CAbstractText;
class CBenchMainDocument;
class CBetterPopupPane;
class CCalibrationGraphPane;
class CDialogText;
class CDoublePointTable;
class CEditableVerticalTextPane;
class CFunctionTextPane;
class CGraphAxisPane;
class CGWorld;
class CLayer;
class CStringListBox;
class CTable;
class CValidatedText;

// The dialog's items.
enum : short {
    kGraphItem = 3,
    kTableScrollItem = 5,
    kPointTableItem = 6,
    kAddPointItem = 7,
    kRemovePointItem = 8,
    kDegreeItem = 9,
    kOffsetItem = 10,
    kViewItem = 11,
    kFunctionTextItem = 12,
    kXAxisItem = 13,
    kColourBarItem = 14,
    kCurrentLayerItem = 15,
    kSelectedLayersItem = 16,
    kNotesItem = 17,
    kStepSetsItem = 19,
    kPointModeItem = 20,
    kOffsetLabelItem = 21,
    kYAxisItem = 24,
    kUnitsItem = 25,
    kModeItem = 26,
    kFormulaItem = 27,
    kOperatorScrollItem = 28,
    kOperatorListItem = 29,
    kInputTitleItem = 30,
    kOutputTitleItem = 31,
    kValidStepItem = 32,
    kSecondStepItem = 33
};
// Items of the view pop-up (11) and the mode pop-up (26).
enum : short { kFirstStepView = 1, kSecondStepView = 2, kWholeCalibrationView = 4 };
enum : short { kPointMode = 1, kFormulaMode = 2 };

class CDensityCalibrationDlg : public CQuorvexDLOGDirector {
public:
    // The 'DECA' record: the view pop-up's item, the mode pop-up's item, big-endian.
    enum : long { kPrefsSize = 4 };

    // The editor on the current layer of the front image document.
    CDensityCalibrationDlg(short dialogID, CDirectorOwner* supervisor);
    // Writes the 'DECA' record, on OK and on Cancel alike.
    ~CDensityCalibrationDlg() override;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void SetFormulaMode(bool formulaOn);
    virtual void ParseFormula();
    virtual void UpdateEverything();
    virtual void StepChanged();
    virtual void UpdateTable();
    virtual void UpdateFunctionText();
    virtual void UpdateAddRemoveButtons();
    virtual void GetCalibrationFrom(const CLayer& source);
    virtual void HandleOK();
    virtual short GetSelectedTableEntry(CTable* table);
    virtual void InsertOperator();
    virtual const CBetterString GetPolynomialAsString(int degree, const double* coefficients);
    virtual void SetEditEnabled(bool on);
    virtual void SetCurrentStep(CDensityCalibrationStep* step);
    virtual void SavePrefs();
    virtual void LoadPrefs() { }

    // Takes a copy of the step into the layer's calibration, after a leading ratio step or in place of every step.
    static void AddStepToLayer(const CDensityCalibrationStep& step, CLayer* layer);
    // "f(x) = " and the polynomial of the coefficients (power 0 first), without its zero terms.
    static CBetterString PolynomialText(int degree, const double* coefficients);

    CDensityCalibration& GetWorkingCalibration() { return working; }
    CDensityCalibrationStep* GetCurrentStep() const { return currentStep; }
    CDoublePointTable* GetTable() const { return table; }

private:
    void FindTarget();
    void SetUpGraph();
    void SetUpTexts();
    void CheckForRatioCal();
    void ShowView(short item);
    void ChangeDegree(short item);
    void ChangeMode(short item);
    void RemovePoint();
    void StoreNotesAndUnits();
    void SaveStep(Handle data);
    void LoadStep(Handle data);
    bool IsFormulaMode() const;
    bool ShowsOneStep() const;
    CView* Required(short item);
    template <class T> T* RequiredOf(short item);

    CBenchMainDocument* document = nullptr;
    CLayer* layer = nullptr;
    CGWorld* image = nullptr;
    CDensityCalibration working;
    CDensityCalibrationStep* currentStep = nullptr;
    CStringTable operatorNames;
    CStringTable* displayList = nullptr; // the operator list's

    CCalibrationGraphPane* graph = nullptr;
    CGraphAxisPane* xAxis = nullptr;
    CGraphAxisPane* yAxis = nullptr;
    CDoublePointTable* table = nullptr;
    CBetterPopupPane* degreePopup = nullptr;
    CBetterPopupPane* viewPopup = nullptr;
    CBetterPopupPane* modePopup = nullptr;
    CValidatedText* offsetBox = nullptr;
    CValidatedText* formulaBox = nullptr;
    CDialogText* notesBox = nullptr;
    CFunctionTextPane* functionText = nullptr;
    CEditableVerticalTextPane* unitsPane = nullptr;
    CStringListBox* operatorList = nullptr;
};
