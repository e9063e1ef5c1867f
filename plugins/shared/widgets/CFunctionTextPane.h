#pragma once

// A formula on one line, cut into pieces at its operator characters; every piece that begins with "^" is drawn
// as a raised exponent in a smaller size.

#include "controls/CColourTextPane.h"

#include <vector>

class CFunctionTextPane : public CColourTextPane {
public:
    CFunctionTextPane();

    void Draw(const Rect* area) override;
    // The colour text pane's text, drawn at once, then cut into its pieces.
    void SetText(const CBetterString& text, TruncParam truncation, bool drawNow) override;

    virtual void ParseString();
    virtual void SetupSeparators();
    virtual void DrawElement(CBetterString element);

    const std::vector<CBetterString>& GetElements() const { return elements; }

    // The characters from index from to index to inclusive, stopping at the end; empty when from > to.
    static CBetterString GetSomeOfTheString(const CBetterString& s, int from, int to);

private:
    std::vector<CBetterString> elements;
    CBetterString separators;
};

TCL_DECLARE_CLASS_INFO(CFunctionTextPane)
