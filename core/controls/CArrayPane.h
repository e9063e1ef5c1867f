#pragma once

#include "controls/CTable.h"

class CArray;

// A table whose rows show the items of an array: row r is item r + 1. The pane follows the array's change
// broadcasts, so inserting, deleting, moving or changing an item updates the rows by itself.
class CArrayPane : public CTable {
public:
    // Only for creation by name; an initialiser follows.
    CArrayPane();
    // Draws column by column; with an enclosure, starts with one column.
    CArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    // Deletes the array when the pane owns it.
    ~CArrayPane() override;

    void IArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    // Shows array instead of the one shown, which is deleted when owned and else only left. A null array fails
    // with paramErr and changes nothing.
    virtual void SetArray(CArray* array, Boolean owns);
    virtual CArray* GetArray() const;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // A pane of one column keeps that column as wide as itself.
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    // The ownership byte, the table, then the array as an object (null allowed).
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    Boolean OwnsArray() const { return ownsArray; }

protected:
    void RefreshRows(long firstRow, long lastRow);
    void ReleaseArray();

    CArray* itsArray;
    Boolean ownsArray;
};

TCL_DECLARE_CLASS_INFO(CArrayPane)
