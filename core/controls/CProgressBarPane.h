#pragma once

// A bar inside any window that shows a value against a maximum, or a moving barber-pole stripe while the
// amount is unknown (a negative value). It draws itself as an Appearance progress bar where it can, may hide
// itself while idle (at 0 and at the maximum), and can follow a staged process, taking its total in per cent.
// It owns its three pixel patterns.

#include "views/CPane.h"

class CStagedProcess;

class CProgressBarPane : public CPane {
public:
    CProgressBarPane();
    // Pattern ids name 'ppat' resources; one that names none leaves that pattern out.
    CProgressBarPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        long maximum, long donePattern, long toDoPattern, long stripePattern);
    ~CProgressBarPane() override;

    // After the pane part: done, to-do and stripe pattern ids (16-bit) and the maximum (32-bit), big-endian.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    virtual void CommonInit();
    // Clamped to the maximum; redraws when it changed, and always while the value is negative.
    virtual void SetValue(long value);
    virtual void SetMaxValue(long maximum);
    virtual long GetValue() const;
    // Follows process (not owned, may be null): the maximum becomes 100 and the value its total.
    virtual void SetStageProcess(const CStagedProcess* process);
    virtual void SetAutoHide(unsigned char autoHide);
    // Moves the stripe two rows on, at most every 3 ticks.
    virtual void CycleStripe();
    virtual void DrawUsingAppearanceManager();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Draw(const Rect* area) override;

    long GetMaxValue() const { return maximum; }
    Boolean GetAutoHide() const { return autoHide; }

private:
    void LoadPatterns(short stripeID, short doneID, short toDoID);
    void DisposePatterns();
    void DrawClassic(Rect r);
    bool Idle() const { return value == maximum || value == 0; }

    long value;
    long maximum;
    PixPatHandle stripePattern;
    PixPatHandle donePattern;
    PixPatHandle toDoPattern;
    UInt32 nextStripeTime;
    CStagedProcess* stagedProcess;
    Boolean autoHide;
};

TCL_DECLARE_CLASS_INFO(CProgressBarPane)
