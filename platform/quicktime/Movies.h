#pragma once

// The movie toolbox as far as the system uses it: QuickTime movies read from and written to a file's data fork,
// their tracks, media and samples, a text media, and a frame of a video track as a picture. Movies are FFmpeg's
// QuickTime demuxer and muxer underneath; a movie file's reference is the reference of its open data fork.
//
// Calls that answer an OSErr report errors so; the others leave their error for GetMoviesError. Media times count
// in the media's time scale; a movie's time is its media's, since every media is inserted into its track at 0.

#include "quicktime/ImageCompression.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/Files.h"

typedef SInt32 TimeValue;
typedef SInt32 TimeScale;
typedef struct MovieRecord* Movie;
typedef struct TrackRecord* Track;
typedef struct MediaRecord* Media;
typedef Media MediaHandler;
typedef SInt32 ComponentResult;

enum : OSType { VideoMediaType = 'vide', SoundMediaType = 'soun', TextMediaType = 'text' };

enum : OSErr {
    invalidMovie = -2010,
    invalidTrack = -2009,
    invalidMedia = -2008,
    invalidDuration = -2014,
    cantCreateSingleForkFile = -2022,
    badImageDescription = -2001,
    noMediaHandler = -2006
};

enum : short { movieInDataForkResID = -1 };
enum : long { createMovieFileDeleteCurFile = 0x80000000L };
enum : long { dfClipToTextBox = 0x0004, dfShrinkTextBoxToFit = 0x0010 };

#pragma pack(push, 2)
struct SampleDescription {
    SInt32 descSize;
    OSType dataFormat;
    SInt32 resvd1;
    SInt16 resvd2;
    SInt16 dataRefIndex;
};
#pragma pack(pop)
typedef SampleDescription* SampleDescriptionPtr;
typedef SampleDescriptionPtr* SampleDescriptionHandle;

OSErr EnterMovies();
void ExitMovies();
OSErr GetMoviesError();

// Opens the file's data fork: resRefNum is its reference.
OSErr OpenMovieFile(const FSSpec* fileSpec, short* resRefNum, SInt8 permission);
OSErr CloseMovieFile(short resRefNum);
// Reads the movie of the open movie file: its tracks with their media and sample tables as the file gives them.
// A file that is not a movie, or is cut short in its movie atom, is invalidMovie.
OSErr NewMovieFromFile(
    Movie* theMovie, short resRefNum, short* resId, StringPtr resName, short newMovieFlags, Boolean* dataRefWasChanged);
void DisposeMovie(Movie theMovie);

// The box of the movie's largest visual track, from 0,0; empty when that is beyond what a short holds.
void GetMovieBox(Movie theMovie, Rect* boxRect);
long GetMovieTrackCount(Movie theMovie);
// 1-based; null outside the tracks.
Track GetMovieIndTrack(Movie theMovie, long index);
Media GetTrackMedia(Track theTrack);
// Seconds since 1 January 1904.
unsigned long GetMovieCreationTime(Movie theMovie);
void SetMovieTimeScale(Movie theMovie, TimeScale timeScale);
TimeScale GetMovieTimeScale(Movie theMovie);

void GetMediaHandlerDescription(Media theMedia, OSType* mediaType, Str255 creatorName, OSType* creatorManufacturer);
TimeScale GetMediaTimeScale(Media theMedia);
long GetMediaSampleCount(Media theMedia);
TimeValue GetMediaDuration(Media theMedia);
// Fills a handle with the sample description (1-based index); a video media's is an ImageDescription.
void GetMediaSampleDescription(Media theMedia, long descH_index, SampleDescriptionHandle descH);
// The media time and duration of a sample (1-based); -1 for a sample outside the media. A video media's samples
// count in the order they are shown, each at the time it is shown, whatever order the file stores them in.
void SampleNumToMediaTime(Media theMedia, long logicalSampleNum, TimeValue* sampleTime, TimeValue* sampleDuration);
// The frame of a video track shown at that time, decoded into a picture of the track's size; null (with the
// decoder's error for GetMoviesError) when there is none or the decoder refuses the frame.
PicHandle GetTrackPict(Track theTrack, TimeValue time);

// Showing a movie in a port: MoviesTask draws the frame of the first video track at the movie's time after
// UpdateMovie, scaled to the port's bounds. A 16- or 32-bit port takes the decoded pixels in one conversion; a
// port of another depth, or a frame the decoder refuses, draws nothing and leaves its error for GetMoviesError.
void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh);
void SetMovieTimeValue(Movie theMovie, TimeValue newtime);
void UpdateMovie(Movie theMovie);
void MoviesTask(Movie theMovie, long maxMilliSecToUse);

// Writing. A new, empty movie whose media data go into the open data fork from its start; AddMovieResource puts
// the movie atom after them. The fork should be empty.
OSErr NewMovieForDataFork(FSIORefNum dataFork, Movie* theMovie);
Track NewMovieTrack(Movie theMovie, Fixed width, Fixed height, short trackVolume);
Media NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType dataRefType);
OSErr BeginMediaEdits(Media theMedia);
OSErr EndMediaEdits(Media theMedia);
OSErr InsertMediaIntoTrack(
    Track theTrack, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration, Fixed mediaRate);
// Adds compressed samples; the first video sample fixes the media's codec, size and depth from its description.
// A duration below 1 is invalidDuration.
OSErr AddMediaSample(Media theMedia, Handle dataIn, long inOffset, unsigned long size, TimeValue durationPerSample,
    SampleDescriptionHandle sampleDescriptionH, long numberOfSamples, short sampleFlags, TimeValue* sampleTime);
MediaHandler GetMediaHandler(Media theMedia);
ComponentResult TextMediaAddTextSample(MediaHandler mh, Ptr text, unsigned long size, short fontNumber, short fontSize,
    Style textFace, RGBColor* textColor, RGBColor* backColor, short textJustification, Rect* textBox, long displayFlags,
    TimeValue scrollDelay, short hiliteStart, short hiliteEnd, RGBColor* rgbHiliteColor, TimeValue duration,
    TimeValue* sampleTime);
// Finishes the movie in its data fork (resId movieInDataForkResID); the fork then holds the whole movie.
OSErr AddMovieResource(Movie theMovie, short resRefNum, short* resId, ConstStr255Param resName);
