#pragma once

// Reads a QuickTime movie as one image a frame of its first video track, each frame's layer stamped with the
// frame's time in the movie. The movie stays open until the data file closes, so deferred layers read their
// frames when they first need them.

#include "files/CImageDataFile.h"
#include "quicktime/Movies.h"

class CQTLoadDataFile : public CImageDataFile {
public:
    explicit CQTLoadDataFile(CFileFilter* filter = nullptr);
    ~CQTLoadDataFile() override;

    // Opens the movie and its video track; a movie without one fails gRB, one whose frame size or time scale
    // cannot be used gRB + 1, and other errors come with the movie toolbox's codes. A failure closes the file.
    short Open(signed char permission) override;
    void Close() override;
    bool ValidFile() override;
    int GetImageCount() override;
    void GetImageInfo(CFileImageInfo* info, int index) override;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    int GetSizes(int* width, int* height) override;
    // Draws frame index (into 16- and 32-bit images by the movie itself, into others through the track's
    // picture); a frame that cannot be shown fails -108.
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    using CImageDataFile::ImageRead;
    void SetupLayer(CFileImageInfo& info, int index, CLayer* layer) override;
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;
    bool CanOpenForWrite() override;

    // The first track with a video media, or nulls.
    static void FindVideoTrack(Movie movie, Media* media, Track* track);

private:
    void OpenMovie();
    void DescribeFrames();
    TimeValue MediaTimeOf(int index);
    // Lets the movie draw the frame at the time straight into a 16- or 32-bit image, one conversion of the
    // decoded pixels; a frame that cannot be shown fails -108.
    void DrawFrame(CGWorld* image, TimeValue time);

    CFileImageInfo mTemplate;
    Movie mMovie = nullptr;
    Media mVideoMedia = nullptr;
    Track mVideoTrack = nullptr;
    TimeScale mTimeScale = 0;
    unsigned long mCreationTime = 0;
    long mFrames = 0;
};
