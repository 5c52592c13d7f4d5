// History replay and rendering against the number of strokes and the image size, and the two
// hit tests over a large drawing.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <numbers>
#include <random>

#include "render/YnkRender.h"

namespace {

// A drawing of `count` strokes of 100 points wandering over a width x height image: pens and
// markers alternating, every 25th stroke an eraser. Fixed seed, so every run draws the same.
void Fill(TYnkManager& m, int count, int width, int height) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> x0(0.0f, static_cast<float>(width));
  std::uniform_real_distribution<float> y0(0.0f, static_cast<float>(height));
  std::uniform_real_distribution<float> turn(-0.4f, 0.4f);
  std::uniform_real_distribution<float> thickness(3.0f, 16.0f);
  for (int s = 0; s < count; ++s) {
    TYnkHead head;
    head.YnkType = s % 25 == 24 ? YnkEraser : (s % 2 == 0 ? YnkPen : YnkMarker);
    head.YnkColor = s % 2 == 0 ? 0xFFFF0000 : 0xFFFFFF00;
    head.YnkWidth = head.YnkType == YnkEraser ? 30.0f : thickness(rng);
    head.YnkCap = head.YnkType == YnkMarker ? TStrokeCap::Flat : TStrokeCap::Round;
    TPolygon pts;
    TPointF p{x0(rng), y0(rng)};
    float angle = turn(rng) * 8;
    for (int i = 0; i < 100; ++i) {
      pts.push_back(p);
      angle += turn(rng);
      p.X = std::clamp(p.X + 4.0f * std::cos(angle), 0.0f, static_cast<float>(width));
      p.Y = std::clamp(p.Y + 4.0f * std::sin(angle), 0.0f, static_cast<float>(height));
    }
    m.Add(head, pts, false);
  }
}

void BM_Execute(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  TYnkManager m;
  Fill(m, static_cast<int>(state.range(2)), width, height);
  QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
  TYnkCommandList selected;
  for (auto _ : state) {
    Execute(m, bitmap, selected);
    benchmark::DoNotOptimize(bitmap.constBits());
  }
}
BENCHMARK(BM_Execute)
    ->ArgNames({"w", "h", "strokes"})
    ->ArgsProduct({{1920}, {1080}, {10, 100, 1000}})
    ->Args({3840, 2160, 10})
    ->Args({3840, 2160, 100})
    ->Args({3840, 2160, 1000})
    ->Unit(benchmark::kMillisecond);

void BM_SelectRect(benchmark::State& state) {
  TYnkManager m;
  Fill(m, static_cast<int>(state.range(0)), 1920, 1080);
  for (auto _ : state) {
    TYnkIdList ids = m.SelectRect({400, 200, 1400, 900});
    benchmark::DoNotOptimize(ids.data());
  }
}
BENCHMARK(BM_SelectRect)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SelectLasso(benchmark::State& state) {
  TYnkManager m;
  Fill(m, static_cast<int>(state.range(0)), 1920, 1080);
  // A hand-drawn loop: 200 points round the middle of the image.
  TPolygon lasso;
  for (int i = 0; i < 200; ++i) {
    const double a = 2 * std::numbers::pi * i / 200;
    lasso.push_back(
        {static_cast<float>(960 + 500 * std::cos(a)), static_cast<float>(540 + 350 * std::sin(a))});
  }
  for (auto _ : state) {
    TYnkIdList ids = m.SelectLasso(lasso);
    benchmark::DoNotOptimize(ids.data());
  }
}
BENCHMARK(BM_SelectLasso)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Fonts (the order badge) need the GUI application; no window is ever shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
