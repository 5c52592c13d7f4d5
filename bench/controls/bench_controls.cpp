// The controls' hot paths: the toolbar refresh after every change of the current pen (with
// and without a change), and painting one flat button (flat, rainbow and iOS faces).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <memory>

#include "controls/FlatBtnBuilders.h"
#include "controls/FlatBtnMng.h"

namespace {

// Stocked pen 0 as the settings default it.
constexpr TStockPen Pen0{YnkPen, 0xFF121212, 3.0f, TStrokeDash::Solid};

// The four pen buttons of the toolbar, registered as the main window registers them.
struct Toolbar {
  Toolbar() {
    const TTagCommand tags[4] = {fcColor, fcWidth, fcDash, fcKind};
    for (TTagCommand t : tags) {
      auto* b = new TYnk3WebBtn(&host);
      SetCommandWebButton(b, t, Pen0, nullptr, FlatBtnMng);
    }
  }
  void Refresh(const TStockPen& p) {
    FlatBtnMng.UpdateKind(p.YnkType);
    FlatBtnMng.UpdateColor(p.YnkType, p.YnkColor, Pen0.YnkColor);
    FlatBtnMng.UpdateWidth(p.YnkType, p.YnkWidth);
    FlatBtnMng.UpdateDash(p.YnkType, p.YnkDash);
  }
  TFlatBtnMng FlatBtnMng;
  QWidget host;
};

void BM_ToolbarRefreshUnchanged(benchmark::State& state) {
  Toolbar bar;
  const TStockPen pen = Pen0;
  bar.Refresh(pen);
  for (auto _ : state) bar.Refresh(pen);
}
BENCHMARK(BM_ToolbarRefreshUnchanged);

// Alternates two pens that differ in every value, so each refresh redraws all four buttons.
void BM_ToolbarRefreshChanged(benchmark::State& state) {
  Toolbar bar;
  const TStockPen pens[2] = {Pen0, {YnkSArMarker, 0xFF0051A1, 25, TStrokeDash::Dot}};
  int i = 0;
  for (auto _ : state) bar.Refresh(pens[i ^= 1]);
}
BENCHMARK(BM_ToolbarRefreshChanged);

void BM_FlatButtonPaint(benchmark::State& state) {
  TFlatBtn btn;
  btn.SetFlatBtnType(mtSingle);
  const int face = static_cast<int>(state.range(0));
  if (face == 1) btn.SetColor(RainbowColor);
  if (face == 2) btn.SetFlatBtnType(mtiOS);
  btn.resize(static_cast<int>(state.range(1)), static_cast<int>(state.range(1)));
  btn.BgBitmapResSet(QStringLiteral("MTUNDO"));
  btn.SetText(QStringLiteral("Undo"));
  QImage target(btn.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    btn.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.SetLabel(face == 0 ? "flat" : face == 1 ? "rainbow" : "iOS");
}
BENCHMARK(BM_FlatButtonPaint)->ArgsProduct({{0, 1, 2}, {60, 90}});

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
