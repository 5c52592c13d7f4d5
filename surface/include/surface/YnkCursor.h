// The tool cursors of the drawing surface: the 19 cursor pictures compiled into the program
// (":/cursors/<NAME>.png", 32 x 32 with alpha, hot spots in resources/CursorSpots.h), the pen
// and marker cursors with their ink band in the pen's colour, and the glowing spot of the laser
// pointers.
//
// Ownership: the picture cursors are loaded once and kept until the application object goes.
// A built cursor (a tinted pen or marker, a pointer spot) is a QCursor value: the widget it is
// set on owns it, and it is released when another cursor replaces it.
// Missing or malformed pictures raise EYnkError naming the resource. GUI thread only.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <array>
#include <cstdint>
#include <string_view>

#include "model/YnkTypes.h"

class QWidget;

// What CursorApply shows for a kind and a colour.
struct TCursorChoice {
  enum class TSource {
    Picture,  // the picture Name as it is
    Pen,      // the picture Name (CRPEN or CRMARKER) with its ink band in Color
    Pointer,  // the glowing spot in Color
  };
  TSource Source = TSource::Picture;
  std::string_view Name;  // Picture and Pen: the picture's name
  TAlphaColor Color = 0;  // Pen and Pointer: the colour shown (its alpha is not used)
  friend bool operator==(const TCursorChoice&, const TCursorChoice&) = default;
};

// The cursor of a kind and colour: the hands for view move (the closed one when AColor is not
// 0), the tinted pen or marker for the pen and marker kinds (the rainbow picture when AColor is
// RainbowColor), eraser, lasso, the handle arrows, the pointer spots (YnkPointer1 in the
// complementary colour of AColor) and the arrow for every other kind.
TCursorChoice CursorChoose(TYnkType AKind, TAlphaColor AColor);

// Device pixel ratios (ARatio below): every cursor is built for the ratio of the screen it is
// shown on, CursorSize times the ratio (rounded) square with its devicePixelRatio set, its
// hot spot the one at ratio 1 times the ratio (rounded); the pictures are the ones drawn at
// that ratio (platform/Services.h, LoadScaledResource). A ratio of 1 or less (or NaN) gives
// the pictures as they are.

// Loads the 19 cursor pictures (again only after the application object was destroyed).
// Raises EYnkError naming the first picture that is missing or not 32 x 32.
void CursorsLoad();
// A loaded cursor picture by name, as ARGB32 (not premultiplied); loads the pictures first when
// needed. Raises EYnkError for a name that has no picture. The pictures of the last ratio
// other than 1 asked for are kept besides those of 1.
const QImage& CursorImage(std::string_view AName, qreal ARatio = 1.0);
// The hot spot of a picture at ARatio, in its pixels.
QPoint CursorHotSpot(std::string_view AName, qreal ARatio = 1.0);
// The cursor of a picture, with the picture's hot spot (the same QCursor every time).
QCursor CursorPicture(std::string_view AName, qreal ARatio = 1.0);

// A copy of ABase (32 x 32) whose 33 ink band pixels (PenTintBand) have AColor's red, green and
// blue; their alpha and every other pixel stay as they are.
QImage PenCursorImage(const QImage& ABase, TAlphaColor AColor);
// A new cursor: the picture ACursor tinted by PenCursorImage, with the picture's hot spot.
// At a ratio above 1, every pixel of the band at ratio 1 tints the device pixels it covers.
QCursor PenCursorCreate(std::string_view ACursor, TAlphaColor AColor, qreal ARatio = 1.0);

// Alpha of the pointer spot, [row][column] with row 0 the BOTTOM row of the picture. Each
// entry is the mean, rounded to the nearest (halves to even), of a field sampled at the four
// corners of the pixel: 0 closer than 3 to the centre (14.5, 14.5) in corner coordinates, 255
// from 3 to 6, 15 * (14.5 - d) from 6 to 14.5, then 0. Symmetric in row and column.
using TPointerAlpha = std::array<std::array<uint8_t, 32>, 32>;
TPointerAlpha PointerAlphaBuild();
// The table, computed once.
const TPointerAlpha& PointerAlpha();
inline constexpr QPoint PointerHotSpot{15, 15};
// The spot: every pixel in AColor's red, green and blue (not premultiplied), the pixel in
// column x and row y from the top with alpha PointerAlpha()[31 - y][x]; so the ring's centre
// is the pixel (14, 17).
// At a ratio above 1 the same field sampled at the corners of pixels 1 / ARatio wide.
QImage PointerCursorImage(TAlphaColor AColor, qreal ARatio = 1.0);
// A new cursor of the spot with the hot spot PointerHotSpot.
QCursor PointerCursorCreate(TAlphaColor AColor, qreal ARatio = 1.0);

// The cursor of a choice: the loaded picture, or a new tinted pen or pointer spot.
QCursor CursorCreate(const TCursorChoice& AChoice, qreal ARatio = 1.0);
// Shows the cursor for AKind and AColor over ATarget (QWidget::setCursor), built for
// ATarget's device pixel ratio; the cursor it replaces is released.
void CursorApply(QWidget* ATarget, TYnkType AKind, TAlphaColor AColor);

// Called once by the main window after it has created the surface: the surface AImage keeps
// the cursor CursorApply gives it, and the form with every widget below it that has no cursor
// of its own shows the arrow (CursorArrowSet).
void CursorFormSetup(QWidget* AForm, QWidget* AImage);
// AForm and every widget below it (depth first, children in order) without a cursor of its own
// get the arrow cursor; AExcept (and what lies below it) is left alone.
void CursorArrowSet(QWidget* AForm, const QWidget* AExcept = nullptr);
