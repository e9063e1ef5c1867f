#pragma once

// One image of an image document: an off-screen image together with the name, layer type, display settings,
// time stamp, density calibration and user data that travel with it. A layer always belongs to one layer
// manager, its supervisor. Code reaches the pixels only inside a drawing pass (usually through CLayerLocker),
// which loads a deferred image on demand and keeps it locked while the pass is open.

#include "foundation/CBetterString.h"
#include "foundation/CBureaucrat.h"
#include "image/CropParam.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <memory>

class CDensityCalibration;
class CGWorld;
class CKeptFileBlocks;
class CLayerManager;
class CImageView;
class CTimeStamp;
class CVariable;
class CVariableList;

enum : OSErr {
    kErrImageBoundsRange = 242,
    kErrImageBoundsEmpty = 243,
    kErrNoPanorama = 248,
    kErrPixMapCopy = 249,
    kErrLayerNotAvailable = 343,
    kErrLayerLocked = 1000,
    kErrLayerTypeChange = 1001
};

enum : UInt16 { kLayerSelectedFlag = 0x0200, kLayerLockedFlag = 0x0400 };

enum : short {
    kImageLayer = 1,
    kMarkerLayer = 2,
    kFirstSeparationLayer = 4,
    kLastSeparationLayer = 11,
    kOneBitLayer = 12,
    kVideoLayer = 15
};

// Requested with a depth when a layer is made: use a grey colour table (or a deep grey image at 16 bits).
enum : short { kGreyDepthFlag = 0x80 };
// The depth of a deferred layer whose image has not been read yet.
enum : short { kDepthNotRead = 32767 };

// Change codes a layer broadcasts.
enum : long {
    kLayerNameChanged = 'LayN',
    kLayerTypeChanged = 'lyrt',
    kLayerMarkerColourChanged = 'lyrm',
    kLayerTransparencyChanged = 'La00',
    kLayerImageChanged = 'LayX',
    kLayerDepthChanged = 'LayB',
    kLayerLocked = 'La()',
    kLayerUnlocked = 'La)(',
    kLayerHilited = 'LHi+',
    kLayerUnhilited = 'LHi-',
    kLayerTimeChanged = 'lyru',
    kLayerImageLoaded = 0x4C61B1B1,
    kLayerDeleted = 'lyrx'
};

// The image type code of a depth: 1, 2, 3/4, 5/6 (grey/colour), 9-14, 7 for 15 and direct 16, 16 for
// 16-bit grey, 8 for 32; 0 for anything else.
unsigned long GetQuorvexType(short depth, bool grey);

class CLayer : public CBureaucrat {
public:
    // A blank layer; bit 0x80 of depth asks for a grey image.
    CLayer(CLayerManager* manager, short type, short depth);
    // A layer holding a copy of the bit map or pixel map.
    CLayer(CLayerManager* manager, short type, BitMap* source);
    // A layer holding the picture's image.
    CLayer(CLayerManager* manager, short type, PicHandle picture);
    // A deferred layer: the image is read from the document's file at the first drawing pass.
    CLayer(CLayerManager* manager, short type, unsigned long param1, unsigned long param2, long index);
    // A copy of the source's name, type and image, fitted to this document's frame.
    CLayer(CLayerManager* manager, const CLayer* source, CropParam crop);
    ~CLayer() override;

    // Drawing passes.
    virtual Boolean PrepareToDrawToImage();
    virtual Boolean PrepareToDrawFromImage();
    virtual Boolean IsPrepared() const;
    virtual void FinishDrawing();
    virtual void Render(Rect* source, Rect* destination);
    virtual void MakePicture(PicHandle* picture);
    virtual void CopyFrom(const CLayer* source);
    virtual void CopyTo(CLayer* target);
    virtual void RenderFrom(const CLayer* source);
    virtual void RenderTo(CLayer* target);
    virtual short CopyFromPixMap(PixMapHandle map, Rect* source, Rect* destination, short mode, RgnHandle mask);
    virtual short CopyToPixMap(PixMapHandle map, Rect* source, Rect* destination, short mode, RgnHandle mask);
    virtual void ClearLayer();
    virtual void GetLayerBounds(Rect* bounds) const;
    virtual void MakeThumbnail(Rect* area);
    virtual void UpdateThumbnail();
    virtual PicHandle GetThumbnail();
    virtual void SetLayerName(ConstStr255Param name);
    virtual void SetLayerName(const CBetterString& name);
    virtual void GetLayerName(Str255 name) const;
    virtual void GetLayerName(CBetterString& name) const;
    virtual Boolean IsOpaque() const;
    virtual long GetMemUsage() const;
    virtual void SetLayerType(short type);
    virtual void SetMarkerColour(const RGBColor* colour);
    virtual void SetLayerOpacity(short percent);
    virtual void SetLayerTransparency(Boolean transparent);
    virtual void SetImageSize(short width, short height, short keepScale);
    virtual void SetLayerDepth(short depth, CTabHandle colours, Boolean remap, Boolean dither);
    virtual void SetLayerDepthFromQuorvexType(unsigned long code, CTabHandle colours, Boolean remap, Boolean dither);
    virtual void SetLayerImage(CGWorld* image);
    virtual Boolean IsTimeBaseLayer() const;
    virtual void TimestampChanged();
    virtual void Select();
    virtual void Lock();
    virtual void Deselect();
    virtual void Unlock();
    virtual Boolean IsTopLayer() const;
    virtual Boolean LayerVisible() const;
    virtual void InstallPicture(
        PicHandle picture, Rect* area, short depth, CTabHandle colours, Boolean replace, Boolean toFrame);
    virtual CTabHandle GetLayerColourTable() const;
    virtual CTabHandle GetOptimumCTable(short bits);
    virtual Boolean ImageAvailable() const;
    virtual void GetCopyBitsColours(RGBColor* fore, RGBColor* back) const;
    virtual PixMapHandle GetLayerPixmap() const;
    virtual short GetLayerDepth();
    virtual long GetColourInfo() const;
    virtual void AttachUserData(CVariable* variable);
    virtual void DetachUserData(CVariable* variable);
    virtual CVariable* GetUserDataByName(const CBetterString& name) const;
    virtual Handle GetUserDataTagBlockHandle() const;
    virtual void SetUserDataTagBlockHandle(Handle block);
    // The blocks of the file the layer was read from that nothing installed reads: written back with the layer.
    CKeptFileBlocks& KeptFileBlocks();
    virtual void MakeGWorld(Boolean grey);
    // An image of its own size (a layer read from a file that holds it at that size).
    void MakeGWorld(Boolean grey, Rect bounds);
    virtual void MakeGWorld(PicHandle picture);
    virtual void MakeGWorld(BitMap* source);
    virtual Boolean IsDeepGreyscaleLayer();
    virtual void CropToRect(Rect* area);
    virtual void CropLayer(CropParam crop, Rect* frame);
    virtual void DoInvert(Boolean byIntensity);
    virtual void InitLayerCommon();
    virtual void GetDeferredImage();
    virtual void SwitchDeepGreyToStd(short depth, CTabHandle colours, Boolean remap, Boolean dither);
    virtual void SwitchStdToDeepGrey(short depth, CTabHandle colours, Boolean remap, Boolean dither);

    void RecalImageType();
    // Sets the port's colours to GetCopyBitsColours' pair.
    void SetCopyBitsColoursToPort() const;
    // Whether Render is a plain copy of the image into the port in the layer's transfer mode (not a colour
    // channel drawn through a table of its own, nor a layer without pixels of its own), so that several such
    // layers can be laid on the port together.
    Boolean RendersAsCopy() const;
    // The op colour Render blends with, for a layer drawn at part opacity; false when it keeps the port's.
    Boolean GetOpacityWeight(RGBColor* weight) const;

    // What the manager, the file readers and writers and the drawing code read and set directly.
    CLayerManager* GetManager() const;
    CImageView* GetPanorama() const { return itsPanorama; }
    void SetPanorama(CImageView* panorama) { itsPanorama = panorama; }
    CGWorld* GetImage() const { return itsImage; }
    CTimeStamp* GetTimeStamp() const { return itsTimeStamp; }
    CDensityCalibration* GetDensityCalibration() const { return itsDensityCalibration; }
    CVariableList* GetUserData() const { return itsUserData; }
    long GetLayerID() const { return layerID; }
    void SetLayerID(long id) { layerID = SInt32(id); }
    short GetLayerType() const { return layerType; }
    short GetLayerOpacity() const { return opacity; }
    short GetTransferMode() const { return transferMode; }
    void SetTransferMode(short mode) { transferMode = mode; }
    Boolean IsTransparent() const { return transparent; }
    const RGBColor& GetMarkerColour() const { return markerColour; }
    unsigned long GetImageTypeCode() const { return imageTypeCode; }
    // A file reader gives a deferred layer the type code of the image it stored.
    void SetImageTypeCode(unsigned long code) { imageTypeCode = UInt32(code); }
    // The depth field as stored: 32767 while a deferred image is unread.
    short GetStoredDepth() const { return depth; }
    // A file reader gives a deferred layer the depth of the image it is about to make.
    void SetStoredDepth(short newDepth) { depth = newDepth; }
    UInt16 GetFlags() const { return flags; }
    Boolean IsLocked() const { return (flags & kLayerLockedFlag) != 0; }
    Boolean IsSelected() const { return (flags & kLayerSelectedFlag) != 0; }
    short GetDrawCount() const { return drawCount; }
    Boolean IsThumbnailStale() const { return thumbnailStale; }
    // Lets go of an image that was read from the document's file and is as the file holds it, giving the layer
    // back the stored depth and type code it had before the read: the next drawing pass reads it again. Nothing
    // while a pass is open.
    void LetGoOfReadImage(short storedDepth, unsigned long typeCode);
    // Where the document's file holds the layer's image now (the document took the file it was saved into).
    void SetDeferredPlace(unsigned long param1, unsigned long param2, long index);
    unsigned long GetDeferredParam1() const { return deferredParam1; }
    unsigned long GetDeferredParam2() const { return deferredParam2; }
    long GetDeferredIndex() const { return deferredIndex; }

protected:
    // The depth a layer of this type gets when none is asked for; bit 0x80 set for a grey table.
    short ChooseDefaultDepth() const;
    // Whether a blank image for the stored depth must be deep grey: 9-14 always, 16 only when grey is asked
    // for or the layer's type code already says 16-bit grey (a direct 16-bit colour layer stays colour).
    Boolean WantsDeepImage(Boolean grey) const;
    // The transfer mode that the type, opacity and transparency call for.
    short ModeForSettings() const;
    void SetFlag(UInt16 flag, Boolean on, long code);
    // Replaces the image by a new one of another kind (deep grey or standard) holding the same picture.
    void ReplaceImage(short newDepth, Boolean grey, CTabHandle colours, Boolean remap, Boolean dither, Boolean toDeep);
    void DisposeOwned();

    // The pointers start null so that a failed constructor frees only what it made.
    CImageView* itsPanorama = nullptr;
    CTimeStamp* itsTimeStamp = nullptr;
    CGWorld* itsImage = nullptr;
    PicHandle itsThumbnail = nullptr;
    CVariableList* itsUserData = nullptr;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    UInt32 deferredParam1 = 0;
    UInt32 deferredParam2 = 0;
    SInt32 deferredIndex = -1;
    RGBColor markerColour = { 0, 0, 0 };
    SInt32 layerID = 0;
    SInt16 layerType = 0;
    SInt16 opacity = 100;
    SInt16 depth = 0;
    SInt16 transferMode = 0;
    UInt16 flags = 0;
    SInt16 drawCount = 0;
    bool imageWritten = false;
    bool transparent = false;
    bool renderingThumbnail = false;
    bool thumbnailStale = true;
    Str255 layerName = { 0 };
    UInt32 imageTypeCode = 0;
    CDensityCalibration* itsDensityCalibration = nullptr;
    std::unique_ptr<CKeptFileBlocks> keptBlocks;
};

// The new-window preference record (depth at byte 6, colour-table id at byte 8), read once by the layer code
// and kept; the preferences code replaces it when the record changes. Null: use the main screen.
extern Handle gNewWinPrefsH;
