#pragma once

// A chain of environments that set a port up before drawing and put it back afterwards. Each member acts and then
// hands on to the next; undoing runs the chain backwards. The first member owns the rest of the chain.

#include "foundation/TCL_CClassInfo.h"
#include "toolbox/quickdraw/QuickDraw.h"

class CPane;
class CStream;

class CEnvirons {
public:
    CEnvirons();
    // Copies the whole chain, as Copy does.
    CEnvirons(const CEnvirons& other);
    CEnvirons& operator=(const CEnvirons&) = delete;
    virtual ~CEnvirons();

    virtual CEnvirons* Copy();
    virtual void Restore();
    virtual void PutBack();
    virtual void DrawBefore(CPane* pane, Rect* area);
    virtual void DrawAfter(CPane* pane, Rect* area);
    // Restore on each member from the first to the last.
    virtual void Setup();
    // PutBack on each member from the last to the first.
    virtual void Teardown();
    // DrawBefore on each member from the first to the last.
    virtual void Background(CPane* pane, Rect* area);
    // DrawAfter on each member from the last to the first.
    virtual void Foreground(CPane* pane, Rect* area);
    // Links env, and the chain it heads, after the last member. An environment that would then be in the chain
    // twice fails -50.
    virtual void Append(CEnvirons* env);
    virtual void PutTo(CStream& stream);
    virtual void GetFrom(CStream& stream);

    CEnvirons* Next() const { return fNext; }

protected:
    CEnvirons* fNext = nullptr;

private:
    bool ChainHolds(const CEnvirons* env) const;
};

TCL_DECLARE_CLASS_INFO(CEnvirons)
