// Platform hot paths: the overlay's input region, key queries and monitor capture.
// Without X11 only the region benchmark runs; the others report that they were skipped.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QWidget>

#include "platform/Keys.h"
#include "platform/Monitors.h"
#include "platform/Overlay.h"

namespace {

// Asks for the platform plugin Qt really loaded, not the environment, so the answer holds only
// once main has constructed the QApplication.
bool OnX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A 1920x1080 overlay with typical ink: thirty freehand strokes, a few markers and shapes.
QImage TypicalInk() {
  QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The fixed seed gives the same strokes on every call, so the region's rectangle count can be
  // compared between runs.
  QRandomGenerator rng(7);
  for (int s = 0; s < 30; ++s) {
    QPainterPath path(QPointF(rng.bounded(1920), rng.bounded(1080)));
    // The upper bound of bounded is exclusive, so each step moves -30 to 30 pixels on either axis,
    // and a path may leave the image, where the painter clips it.
    for (int k = 0; k < 40; ++k)
      path.lineTo(path.currentPosition() + QPointF(rng.bounded(-30, 31), rng.bounded(-30, 31)));
    p.setPen(QPen(QColor(220, 20, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
  }
  p.setPen(QPen(QColor(255, 255, 0, 128), 20, Qt::SolidLine, Qt::FlatCap));
  for (int s = 0; s < 5; ++s)
    p.drawLine(rng.bounded(1920), rng.bounded(1080), rng.bounded(1920), rng.bounded(1080));
  p.setPen(QPen(Qt::blue, 3));
  p.drawRect(300, 200, 600, 300);
  p.drawEllipse(1200, 600, 400, 250);
  return img;
}

void BM_InputRectsFromImage(benchmark::State& state) {
  const QImage ink = TypicalInk();
  size_t rects = 0;
  for (auto _ : state) {
    // The extra rectangle ends exactly at the image's right edge: 1800 + 120 = 1920.
    const TInputRects r = InputRectsFromImage(ink, {QRect(1800, 0, 120, 30)});
    rects = r.size();
    benchmark::DoNotOptimize(r.data());
  }
  state.counters["rects"] = static_cast<double>(rects);
}
BENCHMARK(BM_InputRectsFromImage)->Unit(benchmark::kMillisecond);

// An overlay window as the program has it: frameless, override-redirect, translucent.
class Overlay : public QWidget {
 public:
  Overlay() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(0, 0, 1920, 1080);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Source mode replaces the window's pixels, alpha included, so the transparent parts of the
    // ink stay transparent instead of being blended over what was there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, TypicalInk());
  }
};

// Gives a newly shown window time to be mapped and painted. Each round stops after about 10 ms or
// as soon as no event is pending, so the 20 rounds take roughly 200 ms at most and far less on a
// quiet queue.
void Settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_InputShapeSet(benchmark::State& state) {
  if (!OnX11()) {
    state.SkipWithError("needs X11");
    return;
  }
  Overlay overlay;
  overlay.show();
  Settle();
  const QImage ink = TypicalInk();
  // Times both halves of an update, deriving the rectangles and handing them to the window; the
  // ink is drawn beforehand and stays out of the figure.
  for (auto _ : state) WindowInputShapeSet(overlay.winId(), InputRectsFromImage(ink));
}
BENCHMARK(BM_InputShapeSet)->Unit(benchmark::kMillisecond);

void BM_KeyPressed(benchmark::State& state) {
  if (!OnX11()) {
    state.SkipWithError("needs X11");
    return;
  }
  // Installed and removed outside the loop, so only the queries are timed.
  HooksInstall();
  for (auto _ : state) benchmark::DoNotOptimize(KeyPressed(16));
  HooksRemove();
}
BENCHMARK(BM_KeyPressed)->Unit(benchmark::kMicrosecond);

void BM_MouseButtons(benchmark::State& state) {
  if (!OnX11()) {
    state.SkipWithError("needs X11");
    return;
  }
  HooksInstall();
  for (auto _ : state) benchmark::DoNotOptimize(MouseButtons());
  HooksRemove();
}
BENCHMARK(BM_MouseButtons)->Unit(benchmark::kMicrosecond);

// Monitor 0 (1920x1080); state.range(0) = 1 with the overlay shown and stepping out.
void BM_MonitorCapture(benchmark::State& state) {
  if (!OnX11()) {
    state.SkipWithError("needs X11");
    return;
  }
  MonitorsEnum();
  Overlay overlay;
  // With argument 0 the overlay is constructed but never shown, which gives the baseline capture.
  if (state.range(0) != 0) {
    overlay.show();
    Settle();
    CaptureExcludeAdd(&overlay);
  }
  // Outlives the loop because the callback writes to it by reference; the width counter reads the
  // last capture, and 0 means none arrived.
  QImage img;
  // X11 answers before MonitorCapture returns.
  for (auto _ : state) MonitorCapture(0, [&img](QImage ACapture) { img = std::move(ACapture); });
  // Must come before the overlay is destroyed at the end of this scope.
  CaptureExcludeRemove(&overlay);
  state.counters["width"] = img.width();
}
// Wall time is used because the X server does part of the work in its own process, which this
// process's CPU time would miss.
BENCHMARK(BM_MonitorCapture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Must run before QApplication, which picks its plugin on construction. A platform set by the
  // caller wins; otherwise a DISPLAY such as :0 selects xcb, and none selects offscreen, where the
  // X11 benchmarks skip themselves.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
