#pragma once

// Writes an image document as a QuickTime movie: one video frame a layer, compressed as the preference record
// says and shown for a fixed duration or for the time to the next layer's time stamp, and optionally a text track
// that shows each frame's time relative to the document's time-base layer. The movie goes into the safe save's
// temporary file, which takes the real file's place only when the movie is whole.

#include "MoviePrefs.h"

#include "files/CImageDataFile.h"
#include "quicktime/Movies.h"

#include <memory>

class CScaleBarOverlay;

class CQTSaveDataFile : public CImageDataFile {
public:
    explicit CQTSaveDataFile(CFileFilter* filter = nullptr);
    ~CQTSaveDataFile() override;

    // The core's safe save, whose temporary file the new movie is made in.
    void OpenSafe() override;
    // Swaps a whole movie in; a movie that was never finished is thrown away and the old file stays.
    void CloseSafe() override;
    // A video track of the panorama's image size, its media of time scale 600.
    bool StartWrite(CLayerManager* manager) override;
    bool EndWrite(CLayerManager* manager) override;
    void ImagesWrite(CPtrArray<CLayer>* layers) override;
    void ImageWrite(CLayer* layer, int index) override;
    // One frame; without a video media fails gRB, without memory for it -108.
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;
    int GetImageCount() override;
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    using CImageDataFile::ImageRead;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    void GetImageInfo(CFileImageInfo* info, int index) override;
    bool CanOpenForRead() override;

    // The frame's duration in 600ths of a second.
    TimeValue CalculateDuration(CLayer* layer, int index);

private:
    void WriteTextTrack();
    // The image drawn into a 32-bit frame of its own, with the scale bar when it is shown.
    std::unique_ptr<CGWorld> DrawnFrame(CGWorld* image, const Rect& bounds);
    // Compresses the frame's pixels and adds them as the video media's next sample.
    void AddFrame(PixMapHandle pixels, const Rect& bounds);
    void DisposeOfMovie();

    Movie mMovie = nullptr;
    Media mVideoMedia = nullptr;
    Track mVideoTrack = nullptr;
    tQTMFilter_PrefsHdl mPrefs = nullptr;
    TimeValue mDuration = 60;
    CPtrArray<CLayer>* mLayers = nullptr;
    CLayerManager* mManager = nullptr;
    CScaleBarOverlay* mScaleBar = nullptr;
    bool mFinished = false;
    std::unique_ptr<std::remove_pointer_t<Handle>, decltype(&DisposeHandle)> mBuffer { nullptr, &DisposeHandle };
};
