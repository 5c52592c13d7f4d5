// The drawing model's vocabulary: kinds, records, transforms and kind groups.
// Everything here is in image coordinates (pixels of the background, y down).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

struct TPointF {
  float X = 0.0f;
  float Y = 0.0f;
  friend constexpr bool operator==(const TPointF&, const TPointF&) = default;
};

// Whole pixels, Right and Bottom excluded: the pixels x with Left <= x < Right.
struct TPixelRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend constexpr bool operator==(const TPixelRect&, const TPixelRect&) = default;
};

struct TRectF {
  float Left = 0.0f;
  float Top = 0.0f;
  float Right = 0.0f;
  float Bottom = 0.0f;
  constexpr float Width() const { return Right - Left; }
  constexpr float Height() const { return Bottom - Top; }
  // No area: a point, a line or a rectangle turned inside out.
  constexpr bool IsEmpty() const { return !(Left < Right && Top < Bottom); }
  // The normalised rectangle with corners a and b.
  static constexpr TRectF Spanning(TPointF a, TPointF b) {
    return TRectF{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
  }
  // The smallest rectangle holding every point (a single point gives a rectangle without area);
  // no points give (0, 0, 0, 0).
  static constexpr TRectF Bounding(std::span<const TPointF> points) {
    if (points.empty()) return TRectF{};
    TRectF r{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TPointF& p : points) {
      r.Left = std::min(r.Left, p.X);
      r.Top = std::min(r.Top, p.Y);
      r.Right = std::max(r.Right, p.X);
      r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
  }
  // The smallest rectangle holding both; an empty rectangle adds nothing.
  constexpr TRectF United(const TRectF& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return TRectF{std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right),
                  std::max(Bottom, o.Bottom)};
  }
  // The part both hold. Rectangles that do not meet give an empty rectangle (never one turned
  // inside out).
  constexpr TRectF Intersected(const TRectF& o) const {
    TRectF r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
             std::min(Bottom, o.Bottom)};
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
  }
  // True when the rectangles share a point, edges included.
  constexpr bool Intersects(const TRectF& o) const {
    return Left <= o.Right && o.Left <= Right && Top <= o.Bottom && o.Top <= Bottom;
  }
  // Every side pushed out by d (computed in double precision, stored as singles).
  constexpr TRectF Inflated(double d) const {
    return TRectF{static_cast<float>(Left - d), static_cast<float>(Top - d),
                  static_cast<float>(Right + d), static_cast<float>(Bottom + d)};
  }
  // The whole pixels the rectangle touches: its edges rounded outwards.
  TPixelRect PixelBounds() const;
  friend constexpr bool operator==(const TRectF&, const TRectF&) = default;
};

using TPolygon = std::vector<TPointF>;
using TAlphaColor = uint32_t;

enum class TStrokeDash : int32_t { Solid = 0, Dash, Dot, DashDot, DashDotDot, Custom };
enum class TStrokeCap : int32_t { Flat = 0, Round = 1 };

// The ordinals are fixed: the buttons' stamps carry them. What each kind is (its layer, drawing,
// input, cursor ...) is found in the kind table, KindTraits.h.
enum TYnkType : uint8_t {
  YnkNone,
  YnkViewMove,
  YnkView,
  YnkPen,
  YnkRbPen,
  YnkSArPen,
  YnkBArPen,
  YnkOrderPen,
  YnkBrushPen,
  YnkIsStrokePen,  // terminator of the freehand pens, not a test: no tool is set to it
  YnkMarker,
  YnkRbMarker,
  YnkSArMarker,
  YnkBArMarker,
  YnkOrderMarker,
  YnkBrushMarker,
  YnkIsStrokeMarker,  // terminator of the freehand markers
  YnkEraser,
  YnkEraseAll,
  YnkSelectLasso,
  YnkIsStroke,  // the boundary: freehand kinds below, two-point kinds above
  YnkSelectRect,
  YnkLinePen,
  YnkLSArPen,
  YnkLBArPen,
  YnkRectPen,
  YnkOvalPen,
  YnkArc0Pen,
  YnkArc1Pen,
  YnkIsPen,  // terminator of the line and shape pens
  YnkLineMarker,
  YnkLSArMarker,
  YnkLBArMarker,
  YnkRectMarker,
  YnkOvalMarker,
  YnkArc0Marker,
  YnkArc1Marker,
  YnkIsMarker,  // terminator of the line and shape markers
  YnkSelect,
  YnkSelectAdd,
  YnkSelectAll,
  YnkSelectNone,
  YnkEditNone,
  YnkEditMove,
  YnkEditTL,
  YnkEditBL,
  YnkEditTR,
  YnkEditBR,
  YnkEditRight,
  YnkEditLeft,
  YnkEditTop,
  YnkEditBottom,
  YnkEditZTL,
  YnkEditZBL,
  YnkEditZTR,
  YnkEditZBR,
  YnkEditZRight,
  YnkEditZLeft,
  YnkEditZTop,
  YnkEditZBottom,
  YnkEditRotate,
  YnkEdit,
  YnkPointer,
  YnkPointer0,
  YnkPointer1,
};
// One more than the last enumerator's ordinal.
inline constexpr int YnkTypeCount = YnkPointer1 + 1;
static_assert(sizeof(TYnkType) == 1);

// A constant set of kinds (65 members do not fit one 64-bit word).
class TYnkKindSet {
 public:
  constexpr TYnkKindSet() = default;
  constexpr TYnkKindSet(std::initializer_list<TYnkType> kinds) {
    for (TYnkType k : kinds) Include(k);
  }
  // All kinds from `first` to `last`, both included.
  static constexpr TYnkKindSet Range(TYnkType first, TYnkType last) {
    TYnkKindSet s;
    for (int k = first; k <= last; ++k) s.Include(static_cast<TYnkType>(k));
    return s;
  }
  constexpr bool Contains(TYnkType k) const {
    return k < YnkTypeCount && ((FBits[k / 64] >> (k % 64)) & 1u) != 0;
  }
  constexpr TYnkKindSet operator+(const TYnkKindSet& o) const {
    TYnkKindSet s = *this;
    s.FBits[0] |= o.FBits[0];
    s.FBits[1] |= o.FBits[1];
    return s;
  }
  friend constexpr bool operator==(const TYnkKindSet&, const TYnkKindSet&) = default;

 private:
  constexpr void Include(TYnkType k) { FBits[k / 64] |= uint64_t{1} << (k % 64); }
  std::array<uint64_t, 2> FBits{};
};

// The named kind groups. Each follows from the kinds' rows in the kind table (KindTraits.h),
// so a new kind joins its groups through its row alone.
extern const TYnkKindSet DrawKinds;     // take the pen's colour, width and dash
extern const TYnkKindSet PenKinds;      // shown as a pen (caption, cursor)
extern const TYnkKindSet MarkerKinds;   // shown as a marker
extern const TYnkKindSet StockKinds;    // may be a stocked pen: drawn on the pen or marker layer
extern const TYnkKindSet RainbowKinds;  // drawn in the cycling colours
extern const TYnkKindSet FlatCapKinds;  // drawn with flat caps
extern const TYnkKindSet SArKinds;      // an arrow head at the end
extern const TYnkKindSet BArKinds;      // arrow heads at both ends
extern const TYnkKindSet PointerKinds;  // laser pointers: record nothing
extern const TYnkKindSet PlainKinds;    // the plain pen and marker

// Nine singles, row by row; a point is a column vector and row 2 is never read.
struct TAr3x3 {
  std::array<float, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
  friend constexpr bool operator==(const TAr3x3&, const TAr3x3&) = default;
};
inline constexpr TAr3x3 Ar3x3Identity{};

struct TYnkHead {
  TYnkType YnkType = YnkNone;
  int32_t YnkID = 0;
  TAlphaColor YnkColor = 0;
  float YnkWidth = 0.0f;
  TStrokeDash YnkDash = TStrokeDash::Solid;
  TStrokeCap YnkCap = TStrokeCap::Round;
  TRectF YnkRect;
  TAr3x3 Trans;
  bool Display = false;
  bool Selected = false;
  // The number in the badge of an order stroke (kinds with Numbered traits), given by the
  // history when the stroke is recorded; 0 for every other kind.
  int32_t YnkOrder = 0;
  // The device pixel ratio of the screen the stroke was drawn on (its width already counts it):
  // the sizes that do not follow the width (a badge's least radius and ring) are taken times it.
  float YnkScale = 1.0f;
};

// One command: a head plus its points. The selection commands keep the ids of the strokes
// they select in `SelectIds` (a typed list instead of ids hidden in point fields).
// Ids of recorded strokes (their YnkID), as the hit tests return them and selections keep them.
using TYnkIdList = std::vector<int32_t>;

struct TYnkCommand {
  TYnkHead YnkHead;
  TPolygon YnkPoints;
  TYnkIdList SelectIds;
};

// Lists own their commands; copies are deep (see CommandCopy).
using TYnkCommandPtr = std::unique_ptr<TYnkCommand>;
using TYnkCommandList = std::vector<TYnkCommandPtr>;

inline constexpr float MarkerOpacity = 0.5f;
inline constexpr float EraserTrailOpacity = 0.75f;
inline constexpr float ArrowHeadScale = 5.0f;
inline constexpr std::array<TAlphaColor, 7> CycleColors{
    0xFFFF00FF, 0xFFFF0000, 0xFFFF6600, 0xFFFFFF00, 0xFF00FF00, 0xFF0000FF, 0xFF6666CC};
// Stands for the rainbow kinds in colour lists and buttons; never drawn as a colour.
inline constexpr TAlphaColor RainbowColor = 0x00000001;

// The surface's background mode.
enum TYnkMode { ymNone, ymWbrd, ymPict, ymDesktop };
