/*
 * Sets the text settings of the current port, which the caller must have chosen, from one stored
 * record. Restore applies that record and, if put-back is on, first saves what the port had.
 * PutBack applies the saved record, so it needs a Restore before it.
 */
#include "views/CTextEnvirons.h"

#include "foundation/CStream.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/QuickDraw.h"

TCL_DEFINE_CLASS_INFO_AS(CTextEnvirons, CTextEnvirons(false))

namespace {

void ApplyTextInfo(const TextInfoRec& info)
{
    TextFont(info.fontNumber);
    TextSize(info.theSize);
    TextFace(Style(info.theStyle));
    TextMode(info.theMode);
}

} // namespace

CTextEnvirons::CTextEnvirons(Boolean aPutBack)
    : textInfo {}
    , savedInfo {}
    , putBack(aPutBack)
{
}

CTextEnvirons::CTextEnvirons(const CTextEnvirons& other)
    : CEnvironment(other)
    , textInfo(other.textInfo)
    , savedInfo(other.savedInfo)
    , putBack(other.putBack)
{
}

CEnvirons* CTextEnvirons::Copy()
{
    return new CTextEnvirons(*this);
}

void CTextEnvirons::Restore()
{
    CEnvironment::Restore();
    if (putBack) {
        GrafPtr port = nullptr;
        GetPort(&port);
        // Taken before ApplyTextInfo changes the port. A second Restore without a PutBack in
        // between would save this object's own settings.
        savedInfo = { GetPortTextFont(port), GetPortTextSize(port), short(GetPortTextFace(port) & 0xFF),
            GetPortTextMode(port) };
    }
    ApplyTextInfo(textInfo);
}

void CTextEnvirons::PutBack()
{
    CEnvironment::PutBack();
    if (putBack)
        ApplyTextInfo(savedInfo);
}

void CTextEnvirons::PutTo(CStream& stream)
{
    Str255 name;
    // The name is stored instead of the number because a font's number can differ between systems;
    // GetFrom looks the number up again.
    GetFontName(textInfo.fontNumber, name);
    stream << textInfo.theSize << textInfo.theStyle << textInfo.theMode;
    stream.PutStr255(name);
    CEnvironment::PutTo(stream);
}

void CTextEnvirons::GetFrom(CStream& stream)
{
    Str255 name;
    stream >> textInfo.theSize >> textInfo.theStyle >> textInfo.theMode;
    stream.GetStr255(name);
    GetFNum(name, &textInfo.fontNumber);
    CEnvironment::GetFrom(stream);
}

void CTextEnvirons::SetPutBack(Boolean aPutBack)
{
    putBack = aPutBack;
}

Boolean CTextEnvirons::GetPutBack()
{
    return putBack;
}

void CTextEnvirons::SetTextInfo(const TextInfoRec* info)
{
    textInfo = *info;
}

void CTextEnvirons::GetTextInfo(TextInfoRec* info)
{
    *info = textInfo;
}
