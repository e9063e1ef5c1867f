#pragma once

// What the Get Info window shows: the document's icon, name, kind, size, memory and layer count, its file's place
// and dates drawn as label and value lines, and below them the description's edit field.

#include "views/CPane.h"

class CEditText;
class CGetInfo;
class MFileSpec;

class CGetInfoPane : public CPane {
public:
    // Fitted to the window by its maker; the description field is filled from the document and activated.
    CGetInfoPane(CView* enclosure, CGetInfo* supervisor);
    ~CGetInfoPane() override;

    // The field's whole text becomes the document's description.
    virtual void UpdateDescription();
    // The field holds another text than the document's description.
    Boolean DescriptionEdited() const;
    // The document's description, when it has one, is put into the field.
    void UpdateDescText();

    void Draw(const Rect* area) override;

    CEditText* GetDescriptionField() const { return itsDescription; }
    // The file's icons of its creator and type from its volume's desktop database; null when there is none.
    static Handle GetFileIconSuite(const MFileSpec& spec);

private:
    // A bold label ending at the label column on baseline y; the pen is left after it.
    void DrawLabel(short index, short y, Boolean dimmed);
    void DrawValue(const CBetterString& text);
    void DrawIcon(const MFileSpec* spec);
    void DrawSizeLines(short& valueColumn, short lineHeight);
    void DrawLocation(const MFileSpec* spec, short y, short ascent, short lineHeight);
    void DrawDates(const MFileSpec* spec, short lineHeight);

    CGetInfo* itsInfo;
    CEditText* itsDescription;
};
