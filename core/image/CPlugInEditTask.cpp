/*
 * Represents a plug-in's edit of a layer as an undoable task. The data value given at construction
 * decides who undoes it: the base class, or the plug-in through an undo message that carries this
 * task. In both cases the layer's panorama, if it has one, is refreshed afterwards.
 */
#include "image/CPlugInEditTask.h"

#include "app/BusyCursors.h"
#include "documents/CLayerPanorama.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/PlugInInterface.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

CPlugInEditTask::CPlugInEditTask(ConstStr255Param name, CLayer* layer, CPlugIn* plugIn, long data)
    : CImageEditTask(name, layer)
    , itsPlugIn(plugIn)
    , savedColours(nullptr)
    , plugInData(SInt32(data))
{
}

CPlugInEditTask::~CPlugInEditTask()
{
    if (savedColours)
        DisposeCTable(savedColours);
}

void CPlugInEditTask::Do()
{
}

void CPlugInEditTask::Undo()
{
    if (plugInData == kCoreUndoesPlugInEdit) {
        SetWatchCursor();
        CImageEditTask::Undo();
    } else if (itsPlugIn)
        SendUndoToPlugIn();
    if (CLayerPanorama* view = itsLayer->GetPanorama())
        view->Refresh();
}

void CPlugInEditTask::SendUndoToPlugIn()
{
    // The plug-in undoes its own edit; whether the task counts as undone is its business.
    itsPlugIn->CallPlugIn(kPlugMsgUndo, this);
}

// The task keeps ownership of the returned table, which lasts until the next successful call or
// the task's end. The former copy is disposed of only after the new one exists, so a failure
// leaves it in place.
CTabHandle CPlugInEditTask::GetCTabCopy()
{
    PixMapHandle map = itsLayer->GetLayerPixmap();
    if (!map || !(**map).pmTable)
        return nullptr;
    Handle copy = reinterpret_cast<Handle>((**map).pmTable);
    if (HandToHand(&copy) != noErr)
        return nullptr;
    if (savedColours)
        DisposeCTable(savedColours);
    savedColours = reinterpret_cast<CTabHandle>(copy);
    return savedColours;
}
