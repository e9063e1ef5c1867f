#pragma once

// The acquisition manager's palette of camera controls: the current grabber's control panes in a scrolling
// column, with a status strip below (the grabber's name, and the preview's progress while it runs). It rebuilds
// its panes whenever the current grabber changes.

#include "foundation/CBetterString.h"
#include "plugin-host/CPIPalette.h"

class CColourTextPane;
class CProgressBarPane;
class CVideoControlPane;
class CViewArrayPane;

class CVideoSliderPalette : public CPIPalette {
public:
    CVideoSliderPalette(CPaletteDock* dock, CModule* module);

    // Rebuilds the panes when the grabber asked for it or when they were made out of sight and the palette now
    // shows; shows the preview's progress.
    virtual void Idle();
    // After each preview frame.
    virtual void FrameComplete();
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    void MakeControlPanes();
    // The first pane whose name begins with name, in any case.
    CVideoControlPane* GetControlPaneByName(const CBetterString& name);
    CVideoControlPane* GetControlPaneByID(long id);

    CViewArrayPane* GetControlArray() const { return controls; }
    CColourTextPane* GetStatusText() const { return status; }
    CProgressBarPane* GetProgressBar() const { return progress; }
    bool RebuildPending() const { return rebuild; }

private:
    template <typename Match> CVideoControlPane* FindPane(Match match);
    void ShowStatus(const CBetterString& text);

    CViewArrayPane* controls = nullptr;
    CColourTextPane* status = nullptr;
    CProgressBarPane* progress = nullptr;
    bool rebuild = false;
    // The panes were made while the palette was out of sight (iconised, or behind another palette), where they
    // cannot take their places: they are made again once it shows.
    bool madeOutOfSight = false;
};
