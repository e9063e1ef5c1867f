#pragma once

// The parameters of one task use, in insertion order, with the sequence's variables (the globals). Before a run
// it turns each input expression into a token list; at run time it evaluates the inputs into results that the task
// reads and binds each output to its variable, claiming the variable so that no two outputs write it.
//
// The list does not delete its parameters; the task data that holds it does.

#include "automation/CParameter.h"
#include "foundation/CPtrArray.h"
#include "toolbox/ui/Dialogs.h"

class MTraceView;
class CVariableList;

// The trace message of an output variable that another output has claimed already.
enum : short { kParamOutputClaimed = 15 };

class CParamList : public CPtrArray<CParameter> {
public:
    explicit CParamList(CVariableList* globals = nullptr);
    // Copies of the other's parameters, and its globals.
    CParamList(const CParamList& other);
    CParamList& operator=(const CParamList& other);

    virtual CVariableList* GetTheGlobals() const { return itsGlobals; }
    virtual void SetTheGlobals(CVariableList* globals) { itsGlobals = globals; }
    virtual CParameter* FindByParamID(short id) const;
    virtual CParameter* FindByItemID(short id) const;
    virtual CParameter* FindByPopupID(short id) const;
    // The parameter's result variable, or null.
    virtual CVariable* ExtractVariable(short id) const;
    virtual void SetParamFloat(short id, float value);
    virtual void SetParamString(short id, const CBetterString& value);
    virtual float GetParamFloat(short id, float defaultValue) const;
    virtual CBetterString GetParamString(short id, const CBetterString& defaultValue) const;
    // Tokenises each enabled parameter; the first error is reported and answered. A text read as a constant (16)
    // is only a warning.
    virtual short MakeTokenLists(MTraceView* trace);
    // Evaluates the inputs and binds and claims the outputs for the task named taskName.
    virtual short MakeTempVars(const CBetterString& taskName, MTraceView* trace);
    // Deletes computed input results and frees the outputs' variables.
    virtual void KillTempVars();
    // Releases the inputs' evaluators.
    virtual void KillTokenLists();

    // 'DITL' panels of the Dialog Manager: every edit-text item marked as a parameter (see ReadParamMarker) becomes
    // one, an input keeping its field with a menu of variables and operators at its right end, an output getting
    // a menu of variables in the field's place. A missing 'DITL' 9504 or 9505 fails with the Resource Manager's
    // error (-192 when it reports none).
    virtual void BuildParamItems(DialogRef dialog);
    // Inputs keep their fields' texts, outputs the names their menus choose.
    virtual void SaveParamItems(DialogRef dialog);
    // Rebuilds the parameters' menus from the globals; a menu with nothing to offer is greyed out.
    virtual void UpdatePopups(DialogRef dialog);
    // Sets the parameter's enabled flag and greys its items out or back in.
    virtual void EnableParam(DialogRef dialog, short id, Boolean state);

    // The parameter that a 'DITL' edit-text item marked "$Auto/<I or O>/<id>/<type>/<default>" stands for, found or
    // appended, with its direction, type and item; false when the text is no marker. Missing fields: direction
    // input, id = item, empty type, and a default of two straight double quotes for a text, else empty.
    // existed, when given, tells whether the parameter was in the list already.
    Boolean ReadParamMarker(
        const CBetterString& text, short item, CBetterString& defaultText, Boolean* existed = nullptr);
    // Whether a field's text is an empty pair of straight quotes, where the insertion point goes between them
    // (else the whole text is selected).
    static Boolean IsEmptyQuotes(const CBetterString& text);

    // A text as traces and dialog titles show it: at most 32 characters, then "...".
    static CBetterString Abbreviate(const CBetterString& text);
    enum : size_t { kLongestShownText = 32 };

    // Deletes every parameter and empties the list.
    void DeleteParameters();
    // Appends copies of the other's parameters.
    void AppendCopies(const CParamList& other);

private:
    // The input's menu at the right end of its field, the field showing text.
    void AddInputPopup(DialogRef dialog, CParameter& parameter, const CBetterString& text);
    // The output's menu in its field's place.
    void AddOutputPopup(DialogRef dialog, CParameter& parameter);
    CVariableList& Globals() const;

    template <class Test> CParameter* FindFirst(Test test) const
    {
        for (long index = 1; index <= GetNumItems(); ++index) {
            if (test(*NthItem(index)))
                return NthItem(index);
        }
        return nullptr;
    }

    CVariableList* itsGlobals;
};
