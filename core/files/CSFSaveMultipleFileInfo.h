#pragma once

// The naming rules of saving a document's layers as several files, one layer per file: which parts make a name
// (base name, layer name, number, suffix, joined by a separator), how the number is counted and padded, and the
// eight-character form. The rules are kept in the preference record 'FfmP' 128. The file information says where
// the files go (the chosen file's folder), the document's file type and the document being saved.
//
// Every name is a plain file name inside the chosen folder: path separators (':' and '/') and zero bytes
// become '-', and a name that would be "." or ".." is refused (bdNamErr).

#include "files/CSFFileInfo.h"
#include "foundation/CBetterString.h"

class CLayer;
class CStream;

class CSFSaveMultipleFileInfo : public CSFFileInfo {
public:
    enum : OSType { kPrefsType = 'FfmP' };
    enum : short { kSettingsID = 128, kLastTypeID = 129 };

    // Empty file information; the stored rules, or the defaults when none can be read.
    CSFSaveMultipleFileInfo();

    // True when a non-empty record was read; otherwise the settings are left as they were.
    virtual bool LoadFromPrefs();
    virtual void SaveToPrefs();

    void Default();
    void SaveSettingsToStream(CStream& stream);
    void LoadSettingsFromStream(CStream& stream);

    // The name, without extension, of the layer at position (from 1); the layer may be null.
    CBetterString GenerateName(int position, CLayer* layer);
    // The eight-character form, with a suffix of three characters.
    CBetterString GenerateDosName(int position, CLayer* layer);
    static CBetterString FilterForDos(CBetterString& text);
    static CBetterString FilterForMac(CBetterString& text);

    CBetterString baseName;
    bool useBaseName = true;
    bool useLayerName = false;
    bool useNumber = true;
    bool numberByPosition = true;
    // Wins over numberByPosition: start + (position - 1) * step.
    bool numberByStartAndStep = false;
    SInt32 start = 1;
    SInt32 step = 1;
    bool padWithZeros = true;
    SInt32 digits = 4;
    bool useSuffix = false;
    CBetterString suffix;
    CBetterString separator;
    bool selectedLayersOnly = false;
    bool dosNames = false;

private:
    CBetterString LayerName(CLayer* layer) const;
    // The number of the position in decimal, padded with zeros to width characters when padding is on.
    CBetterString NumberText(int position, long width) const;
};
