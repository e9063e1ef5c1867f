#pragma once

// A settings store whose list begins with built-in entries: with n of them (from its data tool) and m saved
// sets, positions 0 to n - 1 are the built-in entries 1 to n, and positions from n the saved sets in the
// directory's order. Built-in entries load through the data tool and are never written, renamed or deleted.
// AddressOfPos keeps the directory's own indexes: the base's operations reach their entries through it.

#include "CPersistentDataTool.h"

#include "controls/CSettingSaver.h"

#include <memory>

class CBetterSettingSaver : public CSettingSaver {
public:
    explicit CBetterSettingSaver(OSType signature);
    ~CBetterSettingSaver() override;

    // The store owns the tool from now on.
    void AttachDataTool(CPersistentDataTool* tool);
    CPersistentDataTool* GetDataTool() const { return dataTool.get(); }

    long CountEntries() const override;
    long AddNameOfPos(ConstStr255Param name) override;
    void DeletePos(long position) override;
    Boolean GetNameOfPos(long position, Str255 name) const override;
    Boolean SetNameOfPos(long position, ConstStr255Param name, Boolean commit) override;
    Boolean WriteData(long position, Handle data) override;
    // A built-in position loads its entry through the data tool and answers false: no handle.
    Boolean ReadData(long position, Handle* data) override;
    virtual long CountPersistentEntries() const { return builtInCount; }
    // Every position's name as the items of the dialog item's pop-up menu (none: -108).
    virtual void FillPopupWithDirectory(DialogRef dialog, short item) const;

private:
    SInt16 builtInCount = 0;
    std::unique_ptr<CPersistentDataTool> dataTool;
};
