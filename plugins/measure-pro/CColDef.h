#pragma once

// One column of a measurement table kind: its title, the expression computed for every row, the name under which
// columns to its right can use its value, its type (0 number, 1 text), help indexes, width and flags. Built-in
// columns come from the plug-in's 'mCol' resources; custom ones are kept in the preferences in the stream form.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "foundation/TCL_CClassInfo.h"

class CColDefList;

enum : short { kColumnSwatch = 1, kColumnInteger = 2, kColumnHidden = 4 };
enum : short { kNumberColumn = 0, kTextColumn = 1 };

class CColDef : public CCollaborator {
public:
    CColDef();
    // One 'mCol' record at the cursor, which ends up past it; end is the first byte beyond the resource.
    // A record reaching past the end fails -50.
    CColDef(const unsigned char*& cursor, const unsigned char* end);

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    virtual void CommonInit();
    virtual short GetTitleHelp() const { return titleHelp; }
    virtual short GetContentHelp() const { return contentHelp; }
    virtual short GetWidth() const { return width; }
    virtual void SetWidth(short value) { width = value; }
    virtual short GetType() const { return type; }
    virtual void SetType(short value) { type = value; }
    virtual short GetFlags() const { return flags; }
    virtual void SetFlags(short value) { flags = value; }
    virtual const CBetterString& GetName() const { return name; }
    virtual void SetName(const CBetterString& text) { name = text; }
    virtual const CBetterString& GetVarName() const { return varName; }
    // Refused (false) for a name starting with a digit or used by another definition of the list.
    virtual Boolean SetVarName(const CBetterString& text, const CColDefList* list);
    virtual const CBetterString& GetExpression() const { return expression; }
    virtual void SetExpression(const CBetterString& text) { expression = text; }
    // "Name (var = expression)", or "Name (expression)" without a variable name.
    virtual void GetDescription(CBetterString& text) const;
    virtual void SetBase(unsigned char value) { base = value; }
    virtual unsigned char IsBase() const { return base; }

private:
    CBetterString name;
    CBetterString expression;
    CBetterString varName;
    short type = kNumberColumn;
    short titleHelp = 0;
    short contentHelp = 0;
    short width = 0;
    short flags = 0;
    unsigned char base = 0;
};

TCL_DECLARE_CLASS_INFO(CColDef)
