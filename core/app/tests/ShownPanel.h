#pragma once

// A preference panel's items appended to the preferences dialog's window alone, its record as the panel's handler
// sees it, for driving the handler message by message.

#include "app/PreferencePanelItems.h"
#include "app/PreferencesDialog.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// One panel's items appended to the dialog, its record as the handler sees it.
class ShownPanel {
public:
    ShownPanel(PrefHandlerProc handler, Handle prefs)
    {
        dialog = GetNewDialog(kPreferencesDialogID, nullptr, reinterpret_cast<WindowRef>(-1));
        EXPECT_EQ(handler(dialog, 0, kPrefActionDescribe, nullptr, &record), 0);
        record.handler = handler;
        record.dialog = dialog;
        record.prefs = prefs;
        DialogItemIndex before = CountDITL(dialog);
        AppendDITL(dialog, GetResource('DITL', record.descriptor.ditlID), -4);
        record.descriptor.itemBase = before;
        record.descriptor.itemCount = SInt16(CountDITL(dialog) - before);
    }
    ~ShownPanel()
    {
        DisposeDialog(dialog);
        DisposeHandle(record.prefs);
    }
    short Send(short message, short item = 0)
    {
        return record.handler(dialog, item, message, record.prefs, &record);
    }
    SInt16 Value(short item) { return PanelValue(dialog, &record, item); }
    void Set(short item, SInt16 value) { SetPanelValue(dialog, &record, item, value); }
    bool Enabled(short item) { return IsPanelItemEnabled(dialog, &record, item); }
    std::string Text(short item)
    {
        Str255 text;
        BetterGetIText(dialog, PanelItem(&record, item), text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    void SetText(short item, const char* text)
    {
        Str255 pascal;
        pascal[0] = UInt8(std::strlen(text));
        std::memcpy(pascal + 1, text, pascal[0]);
        BetterSetIText(dialog, PanelItem(&record, item), pascal);
    }
    // A 16-bit field of a flipped record, in the processor's order.
    SInt16 Field(size_t offset) const { return toolbox::LoadSignedHost16(*record.prefs + offset); }
    void SetField(size_t offset, SInt16 value) { toolbox::StoreHost16(*record.prefs + offset, UInt16(value)); }

    DialogRef dialog = nullptr;
    PrefPanelRecord record {};
};
