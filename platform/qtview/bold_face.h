#pragma once
// The bold of a face that holds only bitmaps, made as the window system of the design made it:
// every letter struck twice, one pixel apart, so it is one pixel wider. Qt thickens only faces
// that have outlines.

#include <QByteArray>

namespace qtview {

// The font file (an sfnt of one-bit bitmaps: EBLC and EBDT, images of formats 2 and 5) with
// every bitmap struck twice and marked bold; empty when the file is not of that kind or does
// not hold together.
QByteArray EmboldenBitmapFace(const QByteArray& face);

}  // namespace qtview
