#pragma once

// The drawing environment of a text pane: sets the port's font, size, style and transfer mode and, when it puts
// back, restores the ones it found there.

#include "foundation/CEnvironment.h"

struct TextInfoRec {
    short fontNumber;
    short theSize;
    short theStyle;
    short theMode;
};

class CTextEnvirons : public CEnvironment {
public:
    explicit CTextEnvirons(Boolean putBack);
    CTextEnvirons(const CTextEnvirons& other);
    CTextEnvirons& operator=(const CTextEnvirons&) = delete;

    CEnvirons* Copy() override;
    void Restore() override;
    void PutBack() override;
    // Size, style and mode (16-bit each) and the font's name; the put-back flag and the saved settings stay out.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    virtual void SetPutBack(Boolean putBack);
    virtual Boolean GetPutBack();
    virtual void SetTextInfo(const TextInfoRec* info);
    virtual void GetTextInfo(TextInfoRec* info);

protected:
    TextInfoRec textInfo;
    TextInfoRec savedInfo;
    Boolean putBack;
};

TCL_DECLARE_CLASS_INFO(CTextEnvirons)
