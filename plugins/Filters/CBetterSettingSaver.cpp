/*
 * Presents built-in and saved entries as one list by translating positions. A position below
 * builtInCount goes to the data tool, or is refused when the call would change it; a higher one
 * has the count subtracted and goes to the base class. Positions that come back from the base get
 * the count added. AttachDataTool sets the count, so positions handed out before it no longer fit
 * afterwards.
 */
#include "CBetterSettingSaver.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Menus.h"

CBetterSettingSaver::CBetterSettingSaver(OSType signature)
    : CSettingSaver(signature)
{
}

CBetterSettingSaver::~CBetterSettingSaver() = default;

// Any earlier tool is deleted. The number of entries is taken once, here, and a null tool sets it
// to 0, which leaves the saved sets starting at position 0.
void CBetterSettingSaver::AttachDataTool(CPersistentDataTool* tool)
{
    dataTool.reset(tool);
    builtInCount = SInt16(tool ? tool->CountEntries() : 0);
}

long CBetterSettingSaver::CountEntries() const
{
    return CSettingSaver::CountEntries() + (dataTool ? builtInCount : 0);
}

long CBetterSettingSaver::AddNameOfPos(ConstStr255Param name)
{
    return CSettingSaver::AddNameOfPos(name) + builtInCount;
}

void CBetterSettingSaver::DeletePos(long position)
{
    if (position >= builtInCount)
        CSettingSaver::DeletePos(position - builtInCount);
}

Boolean CBetterSettingSaver::GetNameOfPos(long position, Str255 name) const
{
    if (position < builtInCount) {
        QX_ASSERT(dataTool);
        // The tool numbers its entries from 1, so position 0 asks for entry 1.
        return dataTool->GetNameOfPos(int(position + 1), name);
    }
    return CSettingSaver::GetNameOfPos(position - builtInCount, name);
}

Boolean CBetterSettingSaver::SetNameOfPos(long position, ConstStr255Param name, Boolean commit)
{
    if (position < builtInCount)
        return false;
    return CSettingSaver::SetNameOfPos(position - builtInCount, name, commit);
}

Boolean CBetterSettingSaver::WriteData(long position, Handle data)
{
    if (position < builtInCount)
        return false;
    return CSettingSaver::WriteData(position - builtInCount, data);
}

// With 3 built-in entries, position 4 reads saved set 1, while position 2 loads entry 3 of the
// tool. False therefore does not by itself mean that nothing was loaded; a negative position also
// gives false, with no load.
Boolean CBetterSettingSaver::ReadData(long position, Handle* data)
{
    if (position >= builtInCount)
        return CSettingSaver::ReadData(position - builtInCount, data);
    if (position >= 0 && dataTool)
        dataTool->LoadEntry(int(position + 1));
    return false;
}

void CBetterSettingSaver::FillPopupWithDirectory(DialogRef dialog, short item) const
{
    ControlRef control = nullptr;
    GetDialogItemAsControl(dialog, item, &control);
    MenuRef menu = control ? GetControlPopupMenuHandle(control) : nullptr;
    if (!menu)
        Failure(memFullErr, 0);
    // The old items go first, so filling again does not double the list. Menu items count from 1:
    // position p becomes item p + 1.
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    for (long position = 0; position < CountEntries(); ++position) {
        Str255 name;
        GetNameOfPos(position, name);
        AppendMenuItemText(menu, name);
    }
    // The control's maximum has to follow the number of items, or its value could not reach the
    // last ones.
    SetControlMaximum(control, SInt16(CountEntries()));
}
