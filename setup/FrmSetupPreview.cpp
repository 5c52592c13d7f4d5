// The live previews of the setup dialog and the change handlers that drive them.
#include <QPainter>
#include <QSignalBlocker>
#include <cmath>

#include "render/Render.h"
#include "setup/FrmSetup.h"

namespace {

// Sets a control's guard for the length of a scope.
class TGuardScope {
 public:
  explicit TGuardScope(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
  ~TGuardScope() { FFlag = false; }
  TGuardScope(const TGuardScope&) = delete;
  TGuardScope& operator=(const TGuardScope&) = delete;

 private:
  bool& FFlag;
};

constexpr TAlphaColor SampleBack = 0xFFFFFFFF;
constexpr float SampleWidth = 5.0f;

}  // namespace

int TFrmSetup::WholeValue(double AValue, int AMin, int AMax) {
  if (!std::isfinite(AValue)) return AMin;
  const double r = std::nearbyint(AValue);  // the default rounding mode: halves to even
  if (r < AMin) return AMin;
  if (r > AMax) return AMax;
  return static_cast<int>(r);
}

QString TFrmSetup::EraserCaption(double AThickness) {
  return QStringLiteral("Size of Eraser :") + QString::number(std::nearbyint(AThickness), 'f', 0);
}

void TFrmSetup::WidthPreview(int AIndex, float AWidth) {
  if (AIndex < 0 || AIndex >= ColorCount) return;
  QSpinBox* bar = CTBar[AIndex];
  // The disc shows the width as the box holds it, which is what "Save Setup" stores.
  const int width = WholeValue(AWidth, bar->minimum(), bar->maximum());
  if (!FCTBarGuard[AIndex]) {
    const QSignalBlocker block(bar);
    bar->setValue(width);
  }

  QImage& bmp = CTImage[AIndex]->Bitmap();
  bmp.fill(Qt::transparent);
  {
    QPainter p(&bmp);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF000000u));
    const double r = std::max(width / 2.0, 1.0);
    const double c = bmp.width() / 2.0;
    p.drawEllipse(QRectF(c - r, c - r, 2 * r, 2 * r));
  }
  CTImage[AIndex]->update();
}

void TFrmSetup::StockPreview(int AIndex, const TStockPen& APen) {
  if (AIndex < 0 || AIndex >= StockedPenCount) return;
  // The kind as the list can show it, so that the controls and the sample agree.
  const TYnkType kind = IndexToKind(KindToIndex(APen.YnkType));
  const bool rainbow = RainbowKinds.Contains(kind);
  const bool pointer = kind == YnkPointer0;

  if (!FSPKndBxGuard[AIndex]) {
    const QSignalBlocker b0(SPKndBx[AIndex]), b1(SPClrBx[AIndex]), b2(SPTrkBr[AIndex]),
        b3(SPCmbBx[AIndex]);
    SPKndBx[AIndex]->setCurrentIndex(KindToIndex(kind));
    SPClrBx[AIndex]->SetColor(rainbow ? DefPenColors[6] : APen.YnkColor);
    SPTrkBr[AIndex]->setValue(WholeValue(APen.YnkWidth, StockWidthMin, StockWidthMax));
    const int dash = static_cast<int>(APen.YnkDash);
    SPCmbBx[AIndex]->setCurrentIndex(dash >= 0 && dash < SPCmbBx[AIndex]->count() ? dash : -1);
  }
  SPClrBx[AIndex]->setEnabled(!rainbow);
  SPTrkBr[AIndex]->setEnabled(!pointer);
  SPCmbBx[AIndex]->setEnabled(!rainbow && !pointer);

  QImage& bmp = SPImage[AIndex]->Bitmap();
  const float w = static_cast<float>(bmp.width());
  const float h = static_cast<float>(bmp.height());
  // A horizontal line from x 5 to x W - 5 through eight points.
  TPolygon points;
  const float e = (w - 10.0f) / 7.0f;
  for (int i = 0; i < 8; ++i) points.push_back({e * static_cast<float>(i) + 5.0f, h / 2.0f});
  TYnkHead head;
  head.YnkType = kind;
  head.YnkColor = APen.YnkColor;
  head.YnkWidth = SampleWidth;
  head.YnkDash = APen.YnkDash;
  head.YnkCap = FlatCapKinds.Contains(kind) ? TStrokeCap::Flat : TStrokeCap::Round;
  head.Display = true;

  bmp.fill(QColor::fromRgba(SampleBack));
  {
    QPainter p(&bmp);
    p.setRenderHint(QPainter::Antialiasing);
    if (pointer) {
      QPen ring(ToQColor(APen.YnkColor), 4.0, Qt::SolidLine);
      p.setPen(ring);
      p.setBrush(Qt::NoBrush);
      const double r = h / 2.0 - 10.0;
      p.drawEllipse(QPointF(w / 2.0, h / 2.0), r, r);
    } else if (rainbow) {
      DrawRainbowStroke(p, head, points);
    } else if (SArKinds.Contains(kind)) {
      DrawSArStroke(p, head, points);
    } else if (BArKinds.Contains(kind)) {
      DrawBArStroke(p, head, points);
    } else {
      // Markers are drawn opaque here: the sample has no marker layer.
      DrawStroke(p, head, points);
    }
  }
  SPImage[AIndex]->update();
}

void TFrmSetup::WhiteboardPreview() {
  QImage& bmp = WBImage->Bitmap();
  const int w = bmp.width();
  const int h = bmp.height();
  bmp.fill(QColor::fromRgba(CbClrWB0->Color()));
  {
    QPainter p(&bmp);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(CbClrWB1->Color()), 1.0, Qt::SolidLine));
    // No line at 0; one falls on the far edge when the size is a multiple of the interval.
    const int hv = CbTbWB0->value();
    if (hv > 0)
      for (int k = 1; k <= h / hv; ++k) p.drawLine(QPointF(0, k * hv), QPointF(w, k * hv));
    const int vv = CbTbWB1->value();
    if (vv > 0)
      for (int k = 1; k <= w / vv; ++k) p.drawLine(QPointF(k * vv, 0), QPointF(k * vv, h));
  }
  WBImage->update();
}

void TFrmSetup::CTBarXChange(int AIndex) {
  const TGuardScope guard(FCTBarGuard[AIndex]);
  WidthPreview(AIndex, static_cast<float>(CTBar[AIndex]->value()));
}

void TFrmSetup::SPXChange(int AIndex) {
  const TStockPen pen = StockPenFromControls(AIndex);
  const TGuardScope guard(FSPKndBxGuard[AIndex]);
  StockPreview(AIndex, pen);
}

void TFrmSetup::WBXChange() {
  WhiteboardPreview();
}

void TFrmSetup::TbEraserWidthChange() {
  LbEraserWidth->setText(EraserCaption(TbEraserWidth->Value()));
}
