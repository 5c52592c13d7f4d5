// The surface's hot paths: one pointer move and one idle drawing during a long stroke, the
// redraw after a commit against the number of strokes in the history, the drag of a large
// selection and a hover move over one; decoding and opening a large picture; packing and
// unpacking a captured desktop.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "render/PackedImage.h"
#include "surface/PictureFile.h"
#include "surface/YnkImage.h"

namespace {

constexpr int kStrokePoints = 5000;

// A surface over a whiteboard of the given size with its own history. The window is never
// shown: what is measured is the surface's own work, not the window system's.
struct Surface {
  explicit Surface(QSize size) {
    parent = std::make_unique<QWidget>();
    parent->resize(size);
    image = new TYnkImage(parent.get());
    image->KeyStateSet([](uint16_t) { return false; });
    image->Open(ymWbrd, QString());
    image->SetYnkManager(&manager);
  }
  void Send(QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
    QMouseEvent event(type, p, p, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &event);
  }
  void Press(QPointF p) { Send(QEvent::MouseButtonPress, p, Qt::LeftButton); }
  void Move(QPointF p) { Send(QEvent::MouseMove, p, Qt::LeftButton); }
  void Release(QPointF p) { Send(QEvent::MouseButtonRelease, p, Qt::NoButton); }

  TYnkManager manager;
  std::unique_ptr<QWidget> parent;
  TYnkImage* image = nullptr;
};

// Point i of a scribble that sweeps the whole view back and forth, about 3 pixels a step, as a
// hand writing over the screen would.
QPointF Scribble(int i, QSize size) {
  const double w = size.width() - 40.0;
  const double t = i * 3.0;
  const int lap = static_cast<int>(t / w);
  const double along = std::fmod(t, w);
  const double x = 20 + (lap % 2 == 0 ? along : w - along);
  const double y = 20 + std::fmod(lap * 97.0, size.height() - 100.0) + 30 * std::sin(i * 0.05);
  return QPointF(x, y);
}

QSize SizeOf(int64_t height) {
  return height == 2160 ? QSize(3840, 2160) : QSize(1920, 1080);
}

// One pointer move while the stroke grows from nothing to kStrokePoints points.
void BM_StrokeMove(benchmark::State& state) {
  const QSize size = SizeOf(state.range(0));
  Surface s(size);
  s.image->YnkHeadSet(YnkPen, 0xFF2040C0, 4, TStrokeDash::Solid);
  int i = 0;
  s.Press(Scribble(0, size));
  for (auto _ : state) {
    s.Move(Scribble(++i, size));
    if (i == kStrokePoints) {
      state.PauseTiming();
      s.Release(Scribble(i, size));
      s.manager.Undo();
      i = 0;
      s.Press(Scribble(0, size));
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_StrokeMove)->Arg(1080)->Arg(2160)->Unit(benchmark::kMicrosecond);

// One idle drawing of a stroke of kStrokePoints points (kind given), after one more move.
void BM_StrokeIdleFrame(benchmark::State& state) {
  const QSize size = SizeOf(state.range(0));
  Surface s(size);
  s.image->YnkHeadSet(static_cast<TYnkType>(state.range(1)), 0xFF2040C0, 4,
                      static_cast<TStrokeDash>(state.range(2)));
  s.Press(Scribble(0, size));
  int i = 1;
  for (; i < kStrokePoints; ++i) s.Move(Scribble(i, size));
  s.image->IdleDraw();
  for (auto _ : state) {
    state.PauseTiming();
    s.Move(Scribble(i, size) + QPointF(0, (i % 2) * 2.0));
    ++i;
    state.ResumeTiming();
    s.image->IdleDraw();
  }
}
// Kinds: 3 pen, 10 marker, 4 rainbow pen, 8 brush pen, 19 lasso; dash 1 is dashed.
BENCHMARK(BM_StrokeIdleFrame)
    ->ArgNames({"height", "kind", "dash"})
    ->Args({1080, YnkPen, 0})
    ->Args({1080, YnkMarker, 0})
    ->Args({1080, YnkRbPen, 0})
    ->Args({1080, YnkBrushPen, 0})
    ->Args({1080, YnkSelectLasso, 0})
    ->Args({1080, YnkPen, 1})
    ->Args({2160, YnkPen, 0})
    ->Args({2160, YnkBrushPen, 0})
    ->Unit(benchmark::kMillisecond);

// One idle drawing after one more move, with the stroke at the given number of points: a frame
// should cost the same at any length.
void BM_StrokeIdleFrameAt(benchmark::State& state) {
  const QSize size(1920, 1080);
  const auto points = static_cast<int>(state.range(0));
  Surface s(size);
  s.image->YnkHeadSet(static_cast<TYnkType>(state.range(1)), 0xFF2040C0, 4,
                      static_cast<TStrokeDash>(state.range(2)));
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (i == 0 || i >= points + 200) {
      // A new stroke, drawn frame by frame up to the length measured.
      if (i != 0) {
        s.Release(Scribble(i, size));
        s.manager.Undo();
      }
      i = 0;
      s.Press(Scribble(0, size));
      for (i = 1; i < points; ++i) {
        s.Move(Scribble(i, size));
        if (i % 5 == 0) s.image->IdleDraw();
      }
      s.image->IdleDraw();
    }
    s.Move(Scribble(i, size) + QPointF(0, (i % 2) * 2.0));
    ++i;
    state.ResumeTiming();
    s.image->IdleDraw();
  }
}
// Kinds: 3 pen, 8 brush pen, 7 order pen; dash 1 is dashed.
BENCHMARK(BM_StrokeIdleFrameAt)
    ->ArgNames({"points", "kind", "dash"})
    ->Args({100, YnkPen, 0})
    ->Args({5000, YnkPen, 0})
    ->Args({100, YnkPen, 1})
    ->Args({5000, YnkPen, 1})
    ->Args({100, YnkBrushPen, 0})
    ->Args({5000, YnkBrushPen, 0})
    ->Args({100, YnkOrderPen, 0})
    ->Args({5000, YnkOrderPen, 0})
    ->Unit(benchmark::kMicrosecond);

// The commit of a stroke (the history's append and the redraw of every layer) with N strokes
// already in the history: spread over the whole view, so more of them lie under the new stroke
// as N grows, or (AApart) all of them away from it, which leaves the history's length alone.
void Commit(benchmark::State& state, QSize size, bool AApart = false) {
  const auto strokes = static_cast<int>(state.range(0));
  Surface s(size);
  // The history is filled directly: committing each through the surface would redraw all
  // earlier strokes every time.
  s.image->SetYnkManager(nullptr);
  for (int n = 0; n < strokes; ++n) {
    TYnkHead head;
    head.YnkType = n % 4 == 3 ? YnkMarker : YnkPen;
    head.YnkColor = 0xFF000000u | (static_cast<uint32_t>(n) * 2654435761u);
    head.YnkWidth = static_cast<float>(3 + n % 7);
    head.YnkCap = head.YnkType == YnkMarker ? TStrokeCap::Flat : TStrokeCap::Round;
    const QPointF origin =
        AApart
            ? QPointF(700 + (n * 37) % (size.width() - 960), 400 + (n * 53) % (size.height() - 560))
            : QPointF(30 + (n * 37) % (size.width() - 260), 30 + (n * 53) % (size.height() - 160));
    TPolygon points;
    for (int k = 0; k < 40; ++k)
      points.push_back(TPointF{static_cast<float>(origin.x() + k * 5.0),
                               static_cast<float>(origin.y() + 40 * std::sin(k * 0.3))});
    s.manager.Add(head, points, false);
  }
  s.image->SetYnkManager(&s.manager);
  s.image->YnkHeadSet(YnkPen, 0xFFE03010, 6, TStrokeDash::Solid);
  // The strokes measured are committed one after another, as a user's are, and undone in
  // batches: an undo redraws every stroke beneath, and a commit measured right after it would
  // pay for the caches the undo left cold. The history then holds N to N + kBatch - 1 strokes.
  constexpr int kBatch = 20;
  int pending = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (pending == kBatch) {
      // Through the surface, so that the layers are brought up to date here and the timed
      // commits pay for their own strokes only.
      for (; pending > 0; --pending) s.image->Undo();
    }
    s.Press(QPointF(100, 100));
    for (int k = 1; k < 40; ++k) {
      s.Move(QPointF(100 + k * 8.0, 100 + k * 3.0));
      if (k % 5 == 0) s.image->IdleDraw();
    }
    s.image->IdleDraw();
    state.ResumeTiming();
    s.Release(QPointF(420, 220));
    ++pending;
  }
}

void BM_Commit1080p(benchmark::State& state) {
  Commit(state, QSize(1920, 1080));
}
void BM_Commit2160p(benchmark::State& state) {
  Commit(state, QSize(3840, 2160));
}
void BM_CommitApart1080p(benchmark::State& state) {
  Commit(state, QSize(1920, 1080), true);
}
BENCHMARK(BM_Commit1080p)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitApart1080p)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commit2160p)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void StrokesAdd(TYnkManager& AManager, int AStrokes, QSize ASize);

// The undo of the last stroke (a pen stroke across the view's middle) with N strokes before it.
void Undo(benchmark::State& state, QSize size) {
  const auto strokes = static_cast<int>(state.range(0));
  Surface s(size);
  s.image->SetYnkManager(nullptr);
  StrokesAdd(s.manager, strokes, size);
  s.image->SetYnkManager(&s.manager);
  s.image->YnkHeadSet(YnkPen, 0xFFE03010, 6, TStrokeDash::Solid);
  for (auto _ : state) {
    state.PauseTiming();
    s.Press(QPointF(100, 100));
    for (int k = 1; k < 40; ++k) s.Move(QPointF(100 + k * 8.0, 100 + k * 3.0));
    s.Release(QPointF(420, 220));
    state.ResumeTiming();
    s.image->Undo();
  }
}
void BM_Undo1080p(benchmark::State& state) {
  Undo(state, QSize(1920, 1080));
}
void BM_Undo2160p(benchmark::State& state) {
  Undo(state, QSize(3840, 2160));
}
BENCHMARK(BM_Undo1080p)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo2160p)->Arg(1000)->Unit(benchmark::kMillisecond);

// The whole view recomposed from the layers (after every change of the model and every zoom
// step), at the fit (scale 1) and zoomed (smooth scaling).
void BM_BitmapUpdate(benchmark::State& state) {
  Surface s(SizeOf(state.range(0)));
  for (int i = 0; i < state.range(1); ++i) s.image->ViewZoom0();
  for (auto _ : state) s.image->BitmapUpdate();
}
BENCHMARK(BM_BitmapUpdate)
    ->ArgNames({"height", "zoomsteps"})
    ->Args({1080, 0})
    ->Args({1080, 3})
    ->Args({2160, 0})
    ->Args({2160, 3})
    ->Unit(benchmark::kMillisecond);

// N strokes (pens and markers spread over the view, inside it), recorded directly in the
// history.
void StrokesAdd(TYnkManager& AManager, int AStrokes, QSize ASize) {
  for (int n = 0; n < AStrokes; ++n) {
    TYnkHead head;
    head.YnkType = n % 4 == 3 ? YnkMarker : YnkPen;
    head.YnkColor = 0xFF000000u | (static_cast<uint32_t>(n) * 2654435761u);
    head.YnkWidth = static_cast<float>(3 + n % 7);
    head.YnkCap = head.YnkType == YnkMarker ? TStrokeCap::Flat : TStrokeCap::Round;
    const QPointF origin(30 + (n * 37) % (ASize.width() - 260),
                         60 + (n * 53) % (ASize.height() - 160));
    TPolygon points;
    for (int k = 0; k < 40; ++k)
      points.push_back(TPointF{static_cast<float>(origin.x() + k * 5.0),
                               static_cast<float>(origin.y() + 40 * std::sin(k * 0.3))});
    AManager.Add(head, points, false);
  }
}

// Fills the history with AStrokes strokes and selects them all with a rectangle; the
// selection's frame on screen.
TRectF SelectAll(Surface& s, int AStrokes, QSize size) {
  s.image->SetYnkManager(nullptr);
  StrokesAdd(s.manager, AStrokes, size);
  s.image->SetYnkManager(&s.manager);
  s.image->YnkHeadSet(YnkSelectRect, 0xFF000000, 1, TStrokeDash::Solid);
  s.Press(QPointF(1, 1));
  s.Move(QPointF(size.width() - 2, size.height() - 2));
  s.Release(QPointF(size.width() - 2, size.height() - 2));
  return s.image->ImageToScreen(s.manager.SelectedRect());
}

// One idle drawing while N selected strokes are dragged (moved, scaled from a corner or
// rotated), after the drag's first frame: the transformed preview of every selected stroke and
// the whole image recomposed. The first frame, which also draws the selection's picture, is
// measured on its own (BM_SelectionDragFirstFrame).
void BM_SelectionDragFrame(benchmark::State& state) {
  const QSize size(1920, 1080);
  const auto strokes = static_cast<int>(state.range(0));
  const int64_t edit = state.range(1);  // 0 move, 1 scale, 2 rotate
  Surface s(size);
  const TRectF frame = SelectAll(s, strokes, size);
  const QPointF centre((frame.Left + frame.Right) / 2, (frame.Top + frame.Bottom) / 2);
  // The corner handle scales; the band beyond the handles rotates.
  const QPointF start = edit == 1   ? QPointF(frame.Right + 2, frame.Bottom + 2)
                        : edit == 2 ? QPointF(frame.Right + 10, centre.y())
                                    : centre;
  s.Send(QEvent::MouseMove, start, Qt::NoButton);  // hover: finds the handle
  s.Press(start);
  s.Move(start - QPointF(1, 1));
  s.image->IdleDraw();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++i;
    s.Move(start - QPointF(i % 50, i % 30));
    state.ResumeTiming();
    s.image->IdleDraw();
  }
  s.Release(start);
  state.counters["selected"] = static_cast<double>(s.image->SelectedListGet().size());
}
BENCHMARK(BM_SelectionDragFrame)
    ->ArgNames({"strokes", "edit"})
    ->ArgsProduct({{1, 100, 1000}, {0, 1, 2}})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond);

// The first frame of a move of N selected strokes: the selection's picture is drawn and the
// whole image recomposed.
void BM_SelectionDragFirstFrame(benchmark::State& state) {
  const QSize size(1920, 1080);
  Surface s(size);
  const TRectF frame = SelectAll(s, static_cast<int>(state.range(0)), size);
  const QPointF centre((frame.Left + frame.Right) / 2, (frame.Top + frame.Bottom) / 2);
  for (auto _ : state) {
    state.PauseTiming();
    s.Send(QEvent::MouseMove, centre, Qt::NoButton);
    s.Press(centre);
    s.Move(centre - QPointF(3, 2));
    state.ResumeTiming();
    s.image->IdleDraw();
    state.PauseTiming();
    // Back where it started: the release records an identity edit.
    s.Move(centre);
    s.Release(centre);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SelectionDragFirstFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One hover move over a selection of N strokes: the handle test and the cursor rule, the tool's
// cursor already shown.
void BM_HoverMove(benchmark::State& state) {
  const QSize size(1920, 1080);
  Surface s(size);
  s.image->SetYnkManager(nullptr);
  StrokesAdd(s.manager, 100, size);
  s.image->SetYnkManager(&s.manager);
  s.image->YnkHeadSet(YnkSelectRect, 0xFF000000, 1, TStrokeDash::Solid);
  s.Press(QPointF(1, 1));
  s.Move(QPointF(900, 500));
  s.Release(QPointF(900, 500));
  s.image->YnkHeadSet(YnkPen, 0xFF2040C0, 4, TStrokeDash::Solid);
  int i = 0;
  for (auto _ : state) s.Send(QEvent::MouseMove, QPointF(1000 + (++i % 400), 700), Qt::NoButton);
}
BENCHMARK(BM_HoverMove)->Unit(benchmark::kMicrosecond);

// A photo-like picture of side x side pixels in the format, written once per run: smooth
// gradients with fine noise, so it compresses as a real picture does.
QString PictureFile(int side, const char* format) {
  static QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("p%1.%2").arg(side).arg(format));
  if (QFileInfo::exists(path)) return path;
  QImage image(side, side, QImage::Format_RGB32);
  uint32_t noise = 12345;
  for (int y = 0; y < side; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < side; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = static_cast<int>(noise >> 29);
      line[x] = qRgb((x * 255 / side + n) & 255, (y * 255 / side + n) & 255, ((x + y) / 32) & 255);
    }
  }
  image.save(path, format);
  return path;
}

// Decoding a picture file into the layers' format (worker-thread part of opening a picture).
void BM_PictDecode(benchmark::State& state, const char* format) {
  const QString path = PictureFile(static_cast<int>(state.range(0)), format);
  for (auto _ : state) {
    TPictDecoded decoded = PictDecode(path);
    if (decoded.Image.isNull()) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(decoded.Image.constBits());
  }
}
BENCHMARK_CAPTURE(BM_PictDecode, png, "png")->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PictDecode, jpg, "jpg")->Arg(4096)->Unit(benchmark::kMillisecond);

// The whole picture open of the surface: checks, decode, layers, first composition. The
// counter stall_ms is the longest time the event loop did not turn during the open (a timer
// that fires whenever the loop is free measures it): what the user feels as a frozen window.
void BM_PictOpen(benchmark::State& state) {
  const QString path = PictureFile(static_cast<int>(state.range(0)), "png");
  Surface s(QSize(1920, 1080));
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 stall = 0;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    stall = std::max(stall, now - last);
    last = now;
  });
  for (auto _ : state) {
    ticker.start();
    clock.start();
    last = 0;
    s.image->Open(ymPict, path);
    stall = std::max(stall, clock.nsecsElapsed() - last);
    ticker.stop();
  }
  if (s.image->YnkMode() != ymPict) state.SkipWithError("not opened");
  state.counters["stall_ms"] = static_cast<double>(stall) / 1e6;
}
BENCHMARK(BM_PictOpen)->Arg(4096)->Unit(benchmark::kMillisecond);

// A 4K desktop as a capture sees it: 0 a flat root, 1 windows of text over a flat root, 2 a
// photograph (smooth colour with sensor noise), which packs worst.
QImage Desktop(int AKind) {
  QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0x6b, 0x6b, 0x6b));
  if (AKind == 1) {
    QPainter canvas(&image);
    QFont font;
    font.setPixelSize(15);
    canvas.setFont(font);
    for (int k = 0; k < 6; ++k) {
      const QRect window(80 + k * 560, 60 + k * 240, 1500, 1200);
      canvas.fillRect(window, QColor(0xf4, 0xf4, 0xf4));
      canvas.fillRect(window.adjusted(0, 0, 0, -1160), QColor(0x30, 0x50, 0x90 + k * 20));
      for (int line = 0; line < 55; ++line)
        canvas.drawText(window.left() + 20, window.top() + 70 + line * 20,
                        QStringLiteral("int main(int argc, char** argv) { return %1 * argc; }  "
                                       "// line %2 of a window of source code")
                            .arg(k * 31 + line)
                            .arg(line));
    }
  } else if (AKind == 2) {
    uint32_t seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        const auto noise = static_cast<int>(seed >> 29);
        const int r = std::clamp(x * 255 / 3840 + noise, 0, 255);
        const int g = std::clamp(y * 255 / 2160 + noise, 0, 255);
        const int b = std::clamp(
            128 + static_cast<int>(60 * std::sin(x * 0.003 + y * 0.002)) + noise, 0, 255);
        row[x] = qRgb(r, g, b);
      }
    }
  }
  return image;
}

void BM_DesktopPack(benchmark::State& state) {
  const QImage desktop = Desktop(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const TPackedImage packed = TPackedImage::Pack(desktop);
    bytes = packed.IsNull() ? static_cast<size_t>(desktop.sizeInBytes()) : packed.PackedBytes();
  }
  state.counters["held_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DesktopPack)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// What the first zoom over a packed desktop waits for.
void BM_DesktopUnpack(benchmark::State& state) {
  const TPackedImage packed = TPackedImage::Pack(Desktop(static_cast<int>(state.range(0))));
  if (packed.IsNull()) {
    state.SkipWithError("kept unpacked");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(packed.Unpack());
}
BENCHMARK(BM_DesktopUnpack)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
