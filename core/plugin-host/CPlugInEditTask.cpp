#include "plugin-host/CPlugInEditTask.h"

#include "foundation/ScopeGuard.h"
#include "image/CImageView.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/PlugInInterface.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"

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
    // Also after a failed undo: the plug-in may have changed part of the layer.
    ScopeGuard refresh([this] {
        if (CImageView* view = itsLayer->GetPanorama())
            view->Refresh();
    });
    if (plugInData == kCoreUndoesPlugInEdit) {
        SetWatchCursor();
        CImageEditTask::Undo();
    } else if (itsPlugIn)
        SendUndoToPlugIn();
}

void CPlugInEditTask::SendUndoToPlugIn()
{
    // The plug-in undoes its own edit; whether the task counts as undone is its business. An undo it answers with a
    // failure is reported and its failure goes on, so that the application does not count it as done.
    itsPlugIn->ReportFailedAnswer(itsPlugIn->CallPlugIn(kPlugMsgUndo, this));
}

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
