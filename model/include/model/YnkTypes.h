// The drawing model's vocabulary: kinds, records, transforms and kind groups.
// Everything here is in image coordinates (pixels of the background, y down).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

struct TPointF {
  float X = 0.0f;
  float Y = 0.0f;
  friend constexpr bool operator==(const TPointF&, const TPointF&) = default;
};

struct TRectF {
  float Left = 0.0f;
  float Top = 0.0f;
  float Right = 0.0f;
  float Bottom = 0.0f;
  constexpr float Width() const { return Right - Left; }
  constexpr float Height() const { return Bottom - Top; }
  friend constexpr bool operator==(const TRectF&, const TRectF&) = default;
};

using TPolygon = std::vector<TPointF>;
using TAlphaColor = uint32_t;

enum class TStrokeDash : int32_t { Solid = 0, Dash, Dot, DashDot, DashDotDot, Custom };
enum class TStrokeCap : int32_t { Flat = 0, Round = 1 };

// Order matters: the kind groups and the freehand/two-point split at YnkIsStroke use ordinals.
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
  YnkIsStrokePen,
  YnkMarker,
  YnkRbMarker,
  YnkSArMarker,
  YnkBArMarker,
  YnkOrderMarker,
  YnkBrushMarker,
  YnkIsStrokeMarker,
  YnkEraser,
  YnkEraseAll,
  YnkSelectLasso,
  YnkIsStroke,
  YnkSelectRect,
  YnkLinePen,
  YnkLSArPen,
  YnkLBArPen,
  YnkRectPen,
  YnkOvalPen,
  YnkArc0Pen,
  YnkArc1Pen,
  YnkIsPen,
  YnkLineMarker,
  YnkLSArMarker,
  YnkLBArMarker,
  YnkRectMarker,
  YnkOvalMarker,
  YnkArc0Marker,
  YnkArc1Marker,
  YnkIsMarker,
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
inline constexpr int YnkTypeCount = 65;
static_assert(YnkPointer1 == YnkTypeCount - 1);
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

inline constexpr TYnkKindSet DrawKinds = TYnkKindSet::Range(YnkPen, YnkBrushMarker) +
                                         TYnkKindSet::Range(YnkLinePen, YnkArc0Pen) +
                                         TYnkKindSet::Range(YnkLineMarker, YnkArc0Marker);
inline constexpr TYnkKindSet PenKinds =
    TYnkKindSet::Range(YnkPen, YnkIsStrokePen) + TYnkKindSet::Range(YnkLinePen, YnkArc0Pen);
inline constexpr TYnkKindSet MarkerKinds = TYnkKindSet::Range(YnkMarker, YnkIsStrokeMarker) +
                                           TYnkKindSet::Range(YnkLineMarker, YnkArc0Marker);
inline constexpr TYnkKindSet StockKinds =
    TYnkKindSet::Range(YnkPen, YnkBrushPen) + TYnkKindSet::Range(YnkMarker, YnkBrushMarker) +
    TYnkKindSet::Range(YnkLinePen, YnkOvalPen) + TYnkKindSet::Range(YnkLineMarker, YnkOvalMarker);
inline constexpr TYnkKindSet RainbowKinds{YnkRbPen, YnkRbMarker};
inline constexpr TYnkKindSet FlatCapKinds =
    TYnkKindSet{YnkMarker, YnkRbMarker} + TYnkKindSet::Range(YnkLineMarker, YnkArc1Marker);
inline constexpr TYnkKindSet SArKinds{YnkSArPen, YnkSArMarker, YnkLSArPen, YnkLSArMarker};
inline constexpr TYnkKindSet BArKinds{YnkBArPen, YnkBArMarker, YnkLBArPen, YnkLBArMarker};
inline constexpr TYnkKindSet PointerKinds{YnkPointer0, YnkPointer1};
inline constexpr TYnkKindSet PlainKinds{YnkPen, YnkMarker};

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
