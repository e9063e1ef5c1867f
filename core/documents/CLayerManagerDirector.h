#pragma once

// The one director of the layer palette. It builds the palette (a mini menu bar, the layer list in a scroll pane
// and the data line), shows the current image document's layers in it, keeps the palette's preferences ('LMPS'
// 128) and carries out the layer commands that come from the palette's menu bar and from the application's
// menus: new layers, clone, delete, merge, split into colour channels, average, composite, change of type,
// transparent background, lock, background subtraction, side-by-side images, moving or copying layers to a new
// or another document, and the selection commands.

#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CDirector.h"

#include <functional>
#include <memory>
#include <vector>

struct tSelectInfo;
class CBenchMainDocument;
class CCreateLayerTask;
class CDocker;
class CLayer;
class CLayerManager;
class CLayerManagerPalette;
class CLayerManagerPane;
class CLMDataPane;
class CMiniMBarPane;

class CLayerManagerDirector : public CDirector {
public:
    enum : long {
        kNewImageLayer = 8975,
        kNewMarkerLayer = 8976,
        kNewType14Layer = 8989,
        kDeleteLayers = 8977,
        kCloneLayers = 8978,
        kSplitLayers = 8986,
        kMoveToNewDocument = 8991,
        kCompositeLayers = 8980,
        kAverageLayers = 8981,
        kMergeLayers = 8982,
        kSubtractBackground = 8987,
        kSideBySide = 8997,
        kTransparentBackground = 1002,
        kFirstChangeType = 1010,
        kLastChangeType = 1022,
        kLockLayers = 8973,
        kUnlockLayers = 8974,
        kSelectAll = 8961,
        kSelectInverse = 8979,
        kDeselectAll = 8965,
        kSelectMarkerLayers = 8962,
        kSelectOtherLayers = 8963,
        kSelectSpecialDialog = 8964,
        kSelectSpecialAgain = 8966,
        kExtendSelection = 8967,
        kCompactRows = 8951,
        kFullRows = 8952,
        kShowType = 8958,
        kShowTime = 8959,
        kShowID = 8960,
        kShowName = 8957,
        kShowRelativeTime = 8996,
        kSortByName = 8954,
        kSortByID = 8953,
        kSortByType = 8988,
        kSortByTime = 8956,
        kReverseSort = 8972,
        kScrollToCurrent = 8969,
        kShowOpticalPath = 8968,
        kThumbsInBackground = 8990,
        kNoAction = 8955,
        kNoActionWhenSelected1 = 1000,
        kNoActionWhenSelected2 = 1001
    };
    enum : long {
        kKickedIn = 'LMKI',
        kLayerDropped = 'ldrp',
        kDocumentActivated = 'Doc+',
        kDocumentDeactivated = 'Doc-',
        kDocumentNamed = 'namd'
    };
    // Layers changed: what the layer manager also sends when layers are added.
    enum : long { kLayerListChanged = 0x4C61B1B1 };
    enum : short { kMoveTargetMenu = 8962, kChangeTypeMenu = 8963, kMenuBarID = 8950 };
    enum : short { kStrings = 8951, kChannelStrings = 8954, kTransferStrings = 149, kProgressStrings = 161 };
    enum : short {
        kDeleteAllLockedAlert = 8954,
        kDeleteSomeLockedAlert = 8962,
        kDeleteAlert = 8957,
        kCloneAlert = 8956,
        kBackgroundsAlert = 8959,
        kSplitAlert = 8960,
        kMarkerTypeAlert = 1000,
        kSelectionDialog = 8952
    };
    enum : OSType { kPrefsType = 'LMPS' };
    enum : short { kPrefsID = 128, kPrefsSize = 44 };
    // Where a point in the palette lies: over the dock's Trash or New button, or neither.
    enum : short { kOverNothing = 0, kOverTrash = 6, kOverNew = 7 };

    // The palette goes into a free dock of docker, else its first dock; -108 without one.
    CLayerManagerDirector(CDirectorOwner* owner, CDocker* docker);
    // Writes the preferences.
    ~CLayerManagerDirector() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // Unknown commands are ignored, not passed on.
    void DoCommand(long command) override;
    void UpdateMenus() override;

    virtual void SelectSpecial(tSelectInfo** criteria);
    virtual void SelectAllOfType(short layerType, Boolean inverse);
    virtual short FindDragTargetsInWindow(Point point);
    virtual void MoveSelectedLayersToNewDocument(Boolean copy);
    virtual void MoveSelectedLayersToExistingDocument(CBenchMainDocument* document, Boolean copy);
    virtual CLayer* CreateBestLayer();
    virtual CLayer* CreateLayer(short depth);
    virtual void MakeLayerManagerInterface(Handle prefs);
    virtual void SetUpDependency(CBenchMainDocument* document);
    virtual void TearDownDependency(CBenchMainDocument* document);
    virtual void DoSpecialDialog();
    virtual void CreateNewLayer(short layerType);
    virtual void DeleteSelectedLayers();
    virtual void CloneSelectedLayers();
    virtual void SubtractBackgroundFromSelectedLayers();
    virtual void SplitSelectedLayers();
    virtual void MergeSelectedLayers(short mode);
    virtual CLayer* SetUpBackgroundLayer();
    virtual long CountBackgroundLayers();
    virtual void CompositeSelectedLayers();
    virtual void SetLMPaletteTitle(CBenchMainDocument* document);
    virtual void LockSelections(Boolean lock);
    virtual void WriteLMPrefs();
    virtual void SelectInverse();
    virtual void UpdateMoveTargetMenu(Boolean copy);
    virtual CBenchMainDocument* GetTargetDocumentFromMenu(short item);
    virtual void UpdateTransBackgroundMenu();
    virtual short CountTransBackgroundLayers();
    virtual void DoChangeTransBackground();
    virtual void UpdateChangeTypeMenu();
    virtual void DoChangeType(long command);
    void AverageSelectedLayers();
    void AddAveragedLayer(CLayer* average);
    void DoSideBySideImages();

    // The document shown is going: the palette shows nothing.
    void ForgetDocument();
    CLayerManager* GetLayerManager() const;
    CLayerManagerPane* GetPane() const { return itsPane; }
    CLayerManagerPalette* GetPalette() const { return itsPalette; }
    CMiniMBarPane* GetMenuBar() const { return itsMenuBar; }
    CLMDataPane* GetDataPane() const { return itsDataPane; }
    Boolean IsReversed() const { return reverseSort; }
    Boolean IsExtending() const { return extendSelection; }
    Boolean IsBusy() const { return busy; }
    void SetBusy(Boolean isBusy) { busy = isBusy; }
    Boolean IsMoving() const { return moving; }
    tSelectInfo** GetStoredCriteria() const { return storedCriteria; }
    // The layer type a change-type command gives, 0 for none; and the command of a type, 0 for none.
    static short TypeOfCommand(long command);
    static long CommandOfType(short layerType);

protected:
    // The selected layers of the list from the top (or, with fromBottom, from the bottom), but for those of type
    // excluded (0: none).
    std::vector<CLayer*> SelectedLayers(short excluded = 0, bool fromBottom = false) const;
    CBenchMainDocument* GetDocument() const;
    // The layer manager, -108 without one.
    CLayerManager* RequireLayerManager() const;
    // Empties the pane, and gives it its list again when destroyed.
    class Detached;
    // Asks the delete or move alert by how many of the selected layers are locked: whether to go on.
    Boolean AskAboutLocked(short verbIndex, short objectIndex);
    // A new layer of the type and depth named by string nameIndex and the next layer number, made by an undoable
    // task; CommitLayerTask then hands the task to the document and makes its layer current.
    std::unique_ptr<CCreateLayerTask> MakeLayerTask(short layerType, short depth, short nameIndex);
    CLayer* CommitLayerTask(std::unique_ptr<CCreateLayerTask> task);
    // The depth for a layer that is to take the selected layers: their least common depth, or millions of colours
    // when the document holds a marker or separation layer.
    short BestDepth();
    // Changes every selected layer from the top, under a progress with that message; layers that refuse are
    // skipped. The document then has a change that cannot be undone.
    void ChangeEachSelectedLayer(short messageIndex, const std::function<void(CLayer*)>& change);
    // Selects (1), deselects (0) or leaves (-1) each layer of the list as choose answers, updating the list once.
    void ApplySelection(const std::function<short(CLayer*)>& choose);
    void SortBy(short order);
    void EnableCommands(long layers, long selected);
    // The layer count of the palette's menu bar: true in the palette's own update.
    Boolean UpdatingPaletteMenus() const;

    CLayerManagerPane* itsPane;
    CLayerManagerPalette* itsPalette;
    CMiniMBarPane* itsMenuBar;
    CLMDataPane* itsDataPane;
    CDocker* itsDocker;
    CBenchMainDocument* itsDocument;
    tSelectInfo** storedCriteria;
    Boolean reverseSort;
    Boolean extendSelection;
    Boolean busy;
    Boolean moving;
};

// The director while it exists, else null.
extern CLayerManagerDirector* gLayerManagerInterface;
