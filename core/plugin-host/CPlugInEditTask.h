#pragma once

// The image edit task a plug-in asks for. With plug-in data -1 the core undoes it by swapping images like any
// image edit; otherwise the plug-in gets the undo message and undoes its edit itself.

#include "image/CImageEditTask.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CPlugIn;

enum : SInt32 { kCoreUndoesPlugInEdit = -1 };
enum : short { kPlugInUndoMessage = 34 };

class CPlugInEditTask : public CImageEditTask {
public:
    CPlugInEditTask(ConstStr255Param name, CLayer* layer, CPlugIn* plugIn, long data);
    ~CPlugInEditTask() override;
    CPlugInEditTask(const CPlugInEditTask&) = delete;
    CPlugInEditTask& operator=(const CPlugInEditTask&) = delete;

    void Do() override;
    void Undo() override;
    // A copy of the layer's colour table, kept by the task and returned.
    virtual CTabHandle GetCTabCopy();

    CPlugIn* GetPlugIn() const { return itsPlugIn; }
    long GetPlugInData() const { return plugInData; }

protected:
    // Sends the plug-in its undo message with this task; a failure it answers is reported and raised.
    virtual void SendUndoToPlugIn();

private:
    CPlugIn* itsPlugIn;
    CTabHandle savedColours;
    SInt32 plugInData;
};
