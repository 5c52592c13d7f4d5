// The layer cache against the plain replay: random histories of every stroke kind, erase-alls,
// selections, edits, undos and redos, compared pixel for pixel after every step.
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "ModelTestUtil.h"
#include "render/YnkRender.h"

namespace {

using namespace ynktest;

constexpr int kW = 160;
constexpr int kH = 120;

// Every kind a stroke entry can have that draws on a layer.
std::vector<TYnkType> StrokeKinds() {
  std::vector<TYnkType> kinds;
  for (int k = 0; k < YnkTypeCount; ++k) {
    const TYnkKindTraits& t = KindTraits(static_cast<TYnkType>(k));
    if (t.Entry == TYnkEntry::Stroke && t.Layer != TYnkLayer::None &&
        KindDrawing(static_cast<TYnkType>(k)).Draw != nullptr)
      kinds.push_back(static_cast<TYnkType>(k));
  }
  return kinds;
}

class THistoryWalker {
 public:
  explicit THistoryWalker(uint32_t ASeed) : FRandom(ASeed), FKinds(StrokeKinds()) {}

  // One random change of the history.
  void Step() {
    const int r = Pick(100);
    FLast = r;
    if (r < 40) {
      AddStroke();
    } else if (r < 50) {
      FManager.Undo();
    } else if (r < 56) {
      FManager.Redo();
    } else if (r < 66) {
      Select(YnkSelect);
    } else if (r < 70) {
      Select(YnkSelectAdd);
    } else if (r < 82) {
      Edit();
    } else if (r < 90) {
      FManager.Add(YnkSelectNone);
    } else if (r < 92) {
      FManager.Add(YnkEraseAll);
    } else {
      // Several undos or redos in a row, as a held key gives.
      const int n = 1 + Pick(6);
      for (int i = 0; i < n; ++i) r % 2 == 0 ? FManager.Undo() : FManager.Redo();
    }
  }

  TYnkManager& Manager() { return FManager; }
  // The last step's choice, for failure messages.
  int Last() const { return FLast; }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }
  float Coord(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(FRandom); }

  void AddStroke() {
    TYnkHead head;
    head.YnkType = FKinds[static_cast<size_t>(Pick(static_cast<int>(FKinds.size())))];
    head.YnkColor = 0xFF000000u | static_cast<uint32_t>(FRandom() & 0xFFFFFFu);
    // Translucent colours now and then: the layers then blend, not cover.
    if (Pick(5) == 0) head.YnkColor = (head.YnkColor & 0x00FFFFFFu) | 0x80000000u;
    head.YnkWidth = static_cast<float>(1 + Pick(14)) + (Pick(2) == 0 ? 0.5f : 0.0f);
    head.YnkDash = static_cast<TStrokeDash>(Pick(5));
    head.YnkCap = Pick(2) == 0 ? TStrokeCap::Round : TStrokeCap::Flat;
    TPolygon points;
    const int shape = Pick(10);
    // Mostly inside, sometimes across the edge or a single click.
    const float x0 = Coord(-20, kW + 20);
    const float y0 = Coord(-20, kH + 20);
    const int n = shape == 0 ? 1 : 2 + Pick(25);
    for (int i = 0; i < n; ++i) {
      points.push_back(shape == 0 ? TPointF{x0, y0}
                                  : TPointF{x0 + Coord(-40, 40), y0 + Coord(-30, 30)});
    }
    FManager.Add(head, points, Pick(3) == 0);
  }

  void Select(TYnkType AKind) {
    // Ids as the surface gives them, now and then one of an erased or unknown stroke.
    TYnkIdList ids;
    if (Pick(2) == 0) {
      const float x = Coord(-40, kW);
      const float y = Coord(-40, kH);
      ids = FManager.SelectRect(TRectF{x, y, x + Coord(20, 200), y + Coord(20, 160)});
    } else {
      const int size = static_cast<int>(FManager.UndoList().size());
      for (int i = 0, n = 1 + Pick(5); i < n && size > 0; ++i) ids.push_back(Pick(size + 2));
    }
    FManager.AddSelect(AKind, ids);
  }

  void Edit() {
    TAr3x3 m = Ar3x3Identity;
    switch (Pick(3)) {
      case 0:
        m = Ar3x3Translate(Coord(-30, 30), Coord(-30, 30));
        break;
      case 1:
        m = Ar3x3ScaleAt(Coord(0, kW), Coord(0, kH), Coord(0.5f, 1.8f), Coord(0.5f, 1.8f));
        break;
      default:
        m = Ar3x3RotateAt(Coord(0, kW), Coord(0, kH), Coord(-3.0f, 3.0f));
        break;
    }
    FManager.AddEdit(m);
  }

  std::mt19937 FRandom;
  std::vector<TYnkType> FKinds;
  TYnkManager FManager;
  int FLast = 0;
};

// Runs a history of ASteps random steps; after each, the cached bitmap must equal the replay's
// and every pixel that changed must lie inside the rectangle and the spans the cache reported.
void RunHistory(uint32_t ASeed, int ASteps) {
  THistoryWalker walker(ASeed);
  TYnkLayerCache cache;
  QImage cached = Blank(kW, kH);
  QImage reference = Blank(kW, kH);
  TYnkCommandList selected;
  for (int step = 0; step < ASteps; ++step) {
    walker.Step();
    const QImage before = cached.copy();
    const QRect changed = cache.Update(walker.Manager(), cached);
    Execute(walker.Manager(), reference, selected);
    ASSERT_EQ(cache.HasSelection(), !selected.empty()) << "seed " << ASeed << " step " << step;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const uint32_t got = StoredPixel(cached, x, y);
        if (got != StoredPixel(reference, x, y)) {
          DumpImage(cached, QStringLiteral("layer_cache_cached"));
          DumpImage(reference, QStringLiteral("layer_cache_reference"));
          FAIL() << "seed " << ASeed << " step " << step << " (choice " << walker.Last()
                 << "): pixel (" << x << ", " << y << ") is " << std::hex << got
                 << ", the replay's " << StoredPixel(reference, x, y) << ", before "
                 << StoredPixel(before, x, y) << std::dec << "; changed " << changed.x() << ","
                 << changed.y() << " " << changed.width() << "x" << changed.height();
        }
        if (got != StoredPixel(before, x, y) &&
            (!changed.contains(x, y) || !cache.Changed().Contains(x, y))) {
          FAIL() << "seed " << ASeed << " step " << step << " (choice " << walker.Last()
                 << "): pixel (" << x << ", " << y
                 << ") changed outside the reported rectangle or spans";
        }
      }
    }
  }
}

class LayerCacheHistory : public ::testing::TestWithParam<uint32_t> {};

TEST_P(LayerCacheHistory, MatchesTheReplayAfterEveryStep) {
  RunHistory(GetParam(), 800);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LayerCacheHistory, ::testing::Values(1u, 2u, 3u, 20261214u));

TEST(LayerCache, AppendedStrokeChangesOnlyItsInk) {
  TYnkManager manager;
  TYnkLayerCache cache;
  QImage bitmap = Blank(kW, kH);
  manager.Add(Head(YnkPen), {{10, 10}, {40, 40}}, false);
  EXPECT_EQ(cache.Update(manager, bitmap), bitmap.rect());  // the first update draws it all
  manager.Add(Head(YnkPen, 0xFF00FF00, 4.0f), {{100, 80}, {120, 90}}, false);
  const QRect changed = cache.Update(manager, bitmap);
  EXPECT_TRUE(changed.contains(QRect(98, 78, 24, 14)));
  EXPECT_FALSE(changed.intersects(QRect(0, 0, 60, 60)));
  EXPECT_TRUE(cache.Update(manager, bitmap).isEmpty());  // nothing new, nothing drawn
}

TEST(LayerCache, AppendedSlantedStrokeChangesOnlyTheSpansOfItsSegments) {
  TYnkManager manager;
  TYnkLayerCache cache;
  QImage bitmap = Blank(kW, kH);
  manager.Add(Head(YnkMarker, 0xFF0000FF, 30.0f), {{0, 60}, {160, 60}}, false);
  cache.Update(manager, bitmap);
  // A freehand V over the marker: its segments' spans, far less than its rectangle.
  TPolygon v;
  for (int i = 0; i <= 60; ++i)
    v.push_back(
        TPointF{static_cast<float>(10 + 2 * i), static_cast<float>(110 - 3 * std::abs(i - 30))});
  manager.Add(Head(YnkPen, 0xFF00FF00, 3.0f), v, false);
  const QRect changed = cache.Update(manager, bitmap);
  const TRowSpans& spans = cache.Changed();
  EXPECT_TRUE(changed.contains(spans.Bounds()));
  EXPECT_LT(spans.Area(), int64_t{changed.width()} * changed.height() * 2 / 3);
  EXPECT_TRUE(spans.Contains(70, 111));  // the tip of the turn
  EXPECT_FALSE(spans.Contains(70, 40));  // inside the V, above the turn
  EXPECT_TRUE(spans.Contains(37, 60));   // where the pen crosses the marker
  // The spans keep to the image.
  manager.Add(Head(YnkPen), {{-50, -50}, {10, 200}}, false);
  cache.Update(manager, bitmap);
  EXPECT_TRUE(bitmap.rect().contains(cache.Changed().Bounds()));
}

TEST(LayerCache, NewSizeOrResetDrawsEverything) {
  TYnkManager manager;
  TYnkLayerCache cache;
  manager.Add(Head(YnkMarker, 0xFF0000FF, 10.0f), {{10, 10}, {150, 100}}, false);
  QImage bitmap = Blank(kW, kH);
  cache.Update(manager, bitmap);
  QImage larger = Blank(kW * 2, kH * 2);
  EXPECT_EQ(cache.Update(manager, larger), larger.rect());
  QImage reference = Blank(kW * 2, kH * 2);
  TYnkCommandList selected;
  Execute(manager, reference, selected);
  EXPECT_EQ(MaxDifference(larger, reference), 0);
  larger.fill(0xFF123456u);  // drawn over by someone else: a reset brings it back
  cache.Reset();
  EXPECT_EQ(cache.Update(manager, larger), larger.rect());
  EXPECT_EQ(MaxDifference(larger, reference), 0);
}

}  // namespace
