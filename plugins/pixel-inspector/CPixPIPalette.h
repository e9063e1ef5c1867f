#pragma once

// The pixel inspector's palette: the colour information, the swatch and the magnifier of what lies under the
// mouse in the current layer of the front image document, and the layer's colour table.

#include "plugin-host/CPIPalette.h"

class CColourInfoPane;
class CLayer;
class CMagnifierPane;
class CPixPIModule;
class CSwatchPane;

class CPixPIPalette : public CPIPalette {
public:
    // A stored value takes all 16 bits, so "no index" lies outside them.
    static constexpr long kNoIndex = -1;

    CPixPIPalette(CPaletteDock* dock, CPixPIModule* module);
    ~CPixPIPalette() override;
    CPixPIPalette(const CPixPIPalette&) = delete;
    CPixPIPalette& operator=(const CPixPIPalette&) = delete;

    // Shows the point (image pixels) when it moved or when forced.
    virtual void UpdateMouse(Point point, bool force);
    // The colour at the last point, black when there is none; unless colourOnly also the value stored under it:
    // the pixel's colour-table index or a deep layer's value, 0 to 65535, whatever colours the table shows them
    // in; kNoIndex for colour layers.
    virtual void GetMouseColour(RGBColor* colour, bool colourOnly);
    virtual long GetMouseIndex() const { return index; }
    virtual CLayer* GetLayer() const { return layer; }
    virtual void UpdateColourInfo(CLayer* newLayer);
    virtual short GetPixDepth() const { return pixelDepth; }

    CPixPIModule* Module() const;
    CTabHandle GetColourTable() const { return colourTable; }
    bool IsDeep() const { return deep; }
    Point GetLastPoint() const { return lastPoint; }
    CColourInfoPane* GetInfoPane() const { return infoPane; }
    CSwatchPane* GetSwatch() const { return swatch; }
    CMagnifierPane* GetMagnifier() const { return magnifier; }

private:
    void ForgetColourTable();

    Point lastPoint { -1, -1 };
    CMagnifierPane* magnifier = nullptr;
    CSwatchPane* swatch = nullptr;
    CColourInfoPane* infoPane = nullptr;
    CTabHandle colourTable = nullptr;
    short pixelDepth = 0;
    long index = kNoIndex;
    CLayer* layer = nullptr;
    bool deep = false;
};
