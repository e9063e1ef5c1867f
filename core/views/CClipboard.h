#pragma once

#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/base/MacTypes.h"
#include "toolbox/ui/Scrap.h"
#include "views/CAppleEventObject.h"
#include "views/CDirector.h"

class CAppleEvent;
class CPane;
class CScrollPane;

// The one object through which panes and plug-ins put data on the system scrap and take it from there. It shows
// what the scrap holds (a picture, else the text) in the clipboard window when asked to, and answers the Apple
// events that get and set the clipboard, where it is the application's property 'pcli'.
//
// It remembers the scrap it last read or wrote: Status tells whether someone has changed the scrap since.
class CClipboard : public CDirector, public CAppleEventObject {
public:
    enum { kWindowID = 200 };
    enum : short { kScrapChanged = 0, kScrapUnchanged = 2 };
    enum : DescType { kClipboardClass = FOUR_CHAR_CODE("pcli") };
    // The flavours the clipboard knows, in the order it prefers them.
    struct SupportedTypes {
        SInt32 count;
        OSType types[3];
    };

    explicit CClipboard(Boolean withWindow);
    ~CClipboard() override;

    void IClipboard(Boolean withWindow);

    // Brings the window to the front and shows the scrap's contents in it.
    virtual void Toggle();
    // Adds data as a flavour of type to the current scrap.
    virtual void PutGlobalScrap(OSType type, Handle data);
    // Reads the flavour of type into data; true when it holds any bytes.
    virtual Boolean GetGlobalScrap(OSType type, Handle data);
    virtual short Status();
    virtual void ScrapConverted();
    virtual void ConvertGlobal();
    virtual void ConvertPrivate();
    virtual void EmptyGlobalScrap();
    virtual void EmptyScrap();
    virtual void PutData(OSType type, Handle data);
    // A new handle with the flavour of type in *data (the caller owns it); false, and no handle, when the scrap
    // holds none of it.
    virtual Boolean GetData(OSType type, Handle* data);
    // The size of the flavour of type; 0 when the scrap holds none.
    virtual long DataSize(OSType type);
    virtual void PrivateChanged();
    // Rebuilds the clip view from the scrap while the window is shown.
    virtual void UpdateDisplay();
    // The view that shows data of type in the scroll pane; it takes data over. Null, with data disposed of,
    // for a type it cannot show.
    virtual CPane* MakeClipView(long type, Handle data);
    virtual const SupportedTypes* GetSupportedTypes();

    // Scripting: the application's property 'pcli'; its data is a list of the scrap's contents.
    void DoGetDataEvent(CAppleEvent* event, AEDesc* result) override;
    void DoSetDataEvent(CAppleEvent* event, AEDesc* reply) override;
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override;
    DescType GetDefaultType() override;
    // The clipboard has no elements: always fails.
    void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* token) override;
    void MakeSelfDescriptor(DescType* form, AEDesc* keyData) override;

    void Suspend() override;
    void Resume() override;
    // Hides the window; the clipboard itself stays.
    Boolean Close(Boolean quitting) override;
    void CloseWind(CWindow* window) override;

    CPane* GetClipView() const { return itsClipView; }
    CScrollPane* GetScrollPane() const { return itsScrollPane; }
    Boolean IsShown() const { return shown; }
    Boolean IsPrivateChanged() const { return privateChanged; }

protected:
    // The clipboard window, hidden, with a scroll pane over its whole content.
    void IClipboardX();
    // The current scrap, which becomes the remembered one.
    ScrapRef TakeCurrentScrap();
    void DisposeClipView();

    CPane* itsClipView;
    CScrollPane* itsScrollPane;
    Boolean privateChanged;
    Boolean shown;
    ScrapRef scrap;

    static const SupportedTypes cSupportedTypes;

private:
    // The get-data reply for a list of requested types, and for all that the scrap holds.
    void GetRequestedTypes(const AEDescList* requested, AEDesc* result);
    void GetAllTypes(AEDesc* result);
    // Writes item as a flavour of every supported type it can be coerced to.
    void PutCoercedItem(ScrapRef target, const AEDesc* item);
};
