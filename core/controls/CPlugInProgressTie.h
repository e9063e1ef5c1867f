#pragma once

// Ties a progress dialog that a plug-in module opens through the host callback to the module's call: when
// the tie ends (the call returns, or the module is unloaded) a dialog the module left open is taken down, so
// that it cannot hold the events mutex for ever. The host makes one on the stack around each call into a
// module and around its unloading; ties nest, the innermost one being current.

class CPlugInProgressTie {
public:
    CPlugInProgressTie();
    // Takes down what the module left open; the outer tie becomes current again.
    ~CPlugInProgressTie();
    CPlugInProgressTie(const CPlugInProgressTie&) = delete;
    CPlugInProgressTie& operator=(const CPlugInProgressTie&) = delete;

    // The innermost tie, or null outside every module call.
    static CPlugInProgressTie* Current();
    // A dialog the current module opened, and one that a module closed (whichever tie holds it forgets it).
    static void NoteOpened(long reference);
    static void NoteClosed(long reference);

    long GetReference() const { return reference; }

private:
    long reference = 0;
    CPlugInProgressTie* outer;
    static CPlugInProgressTie* sCurrent;
};
