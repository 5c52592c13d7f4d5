/*
 * Offers pens, colours, widths, dashes, kinds or menu commands in a panel over a window that
 * covers the monitor. One fixed set of buttons serves all fillings: a fill method goes through
 * CellsBegin, then gives each cell its face, stamp, tooltip and click handler. PopupShow comes
 * after the filling, since it places the panel by the size the filling left. A click hides the
 * popup, reads the choice from the button's stamp and emits it as a signal, for pens combined with
 * the pen that was current at the filling.
 */
#include "app/MainPopup.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>

#include "app/KeyTable.h"
#include "app/PenRules.h"
#include "app/PopupPlace.h"
#include "controls/FlatBtnBuilders.h"
#include "platform/Desktop.h"
#include "platform/Monitors.h"
#include "platform/Overlay.h"

namespace {

constexpr TAlphaColor ShadowColor = 0x88888888;
constexpr TAlphaColor PanelFill = 0xFF666666;
constexpr TAlphaColor PanelStroke = 0x88333333;
constexpr qreal PanelStrokeWidth = 3;
constexpr qreal PanelRadius = 10;
constexpr int CellButtonSize = 60;
// Half of what the button leaves free in its cell, so it sits in the middle.
constexpr int CellMargin = (PopupCellSize - CellButtonSize) / 2;

// The grey area around the panel: a click on it (press and release inside) cancels.
class TPopupShadow : public QWidget {
 public:
  TPopupShadow(QWidget* AParent, std::function<void()> AOnClick)
      : QWidget(AParent), FOnClick(std::move(AOnClick)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Replaces the pixels instead of blending, so repeated paints do not make the translucent grey
    // denser.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), QColor::fromRgba(ShadowColor));
  }
  void mousePressEvent(QMouseEvent* AEvent) override {
    // A press of another button clears the flag, so it also calls off a left click in progress.
    FPressed = AEvent->button() == Qt::LeftButton;
    AEvent->accept();
  }
  void mouseReleaseEvent(QMouseEvent* AEvent) override {
    // Qt sends the release to the widget that got the press even when the pointer has left it,
    // hence the test of the position.
    const bool click = FPressed && AEvent->button() == Qt::LeftButton &&
                       rect().contains(AEvent->position().toPoint());
    FPressed = false;
    AEvent->accept();
    // Comes last, when the flag is cleared and the event accepted, because the callback hides the
    // popup around this widget.
    if (click && FOnClick) FOnClick();
  }

 private:
  std::function<void()> FOnClick;
  bool FPressed = false;
};

// The rounded panel. It takes the presses that miss a cell (also on disabled cells), so
// they do not reach the shadow and cancel.
class TPopupPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke lies half on either side of its path. Drawing the path 1.5 inside the widget keeps
    // the outer half of the 3 wide stroke from being clipped.
    const qreal h = PanelStrokeWidth / 2;
    const QRectF r = QRectF(rect()).adjusted(h, h, -h, -h);
    // The fill replaces the shadow beneath; the translucent stroke then blends over both.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(PanelFill));
    p.drawRoundedRect(r, PanelRadius, PanelRadius);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(QColor::fromRgba(PanelStroke), PanelStrokeWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, PanelRadius, PanelRadius);
  }
  void mousePressEvent(QMouseEvent* AEvent) override { AEvent->accept(); }
  void mouseReleaseEvent(QMouseEvent* AEvent) override { AEvent->accept(); }
};

// Indexed by the value of TStrokeDash in DashPopupFill, so the order has to follow that type.
const char* const DashNames[] = {"Solid", "Dash", "Dot", "Dash dot", "Dash dot dot"};

}  // namespace

// Keeps a pointer to the setup: it has to outlive the popup, and each filling reads its present
// values.
TMainPopup::TMainPopup(const TSetup& ASetup, QWidget* AParent)
    : QWidget(AParent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      FSetup(&ASetup) {
  setObjectName(QStringLiteral("Popup"));
  setWindowTitle(QStringLiteral("Ynkora Desktop"));
  setAttribute(Qt::WA_TranslucentBackground);
  // Qt's own activation goes through the window manager, which an override-redirect window
  // bypasses: the keyboard is given to it explicitly once it is up.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::StrongFocus);
  resize(PopupDesignSize);

  RectShadow = new TPopupShadow(this, [this] { RectShadowClick(); });
  RectShadow->setObjectName(QStringLiteral("RectShadow"));
  RectPopup = new TPopupPanel(RectShadow);
  RectPopup->setObjectName(QStringLiteral("RectPopup"));
  GridLayoutPopup = new QWidget(RectPopup);
  GridLayoutPopup->setObjectName(QStringLiteral("GridLayoutPopup"));
  for (int i = 0; i < PopupCellCount; ++i) {
    auto* b = new TFlatBtn(GridLayoutPopup);
    // Two digits, padded with zero: FlatBtnCol00, FlatBtnCol01 and so on.
    b->setObjectName(QStringLiteral("FlatBtnCol%1").arg(i, 2, 10, QLatin1Char('0')));
    b->SetFlatBtnType(mtSingle);
    b->SetColor(FlatBtnBlue);
    b->hide();
    FCells[static_cast<size_t>(i)] = b;
  }
  // The popup lies over the desktop like the overlay: keep it out of monitor captures.
  CaptureExcludeAdd(this);
  // Never the active window: its cells still show their tooltips.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  // Done by hand here, because a hidden widget gets its resize event only when it is shown.
  RectShadow->setGeometry(rect());
  PanelPlace();
}

// In the popup's own coordinates, as the shadow that holds the panel starts at the popup's corner.
QRect TMainPopup::PanelRect() const {
  return RectPopup->geometry();
}

int TMainPopup::GridColumns() const {
  // At least one column, even for a grid narrower than a cell: GridRows and GridArrange divide by
  // this number.
  return std::max(1, GridLayoutPopup->width() / PopupCellSize);
}

int TMainPopup::GridRows() const {
  const int cols = GridColumns();
  // Rounds up, so a partly filled row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows. No
  // cells give no rows.
  return (FFilled + cols - 1) / cols;
}

void TMainPopup::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  RectShadow->setGeometry(rect());
  PanelPlace();
}

void TMainPopup::keyPressEvent(QKeyEvent* AEvent) {
  // Every key stops here: none is meant for the drawing while the popup is up.
  AEvent->accept();
  // Repeats from an Escape key held down since before the popup appeared do not close it.
  if (AEvent->key() == Qt::Key_Escape && !AEvent->isAutoRepeat()) PopupClose();
}

void TMainPopup::PanelPlace() {
  const QSize s = FPanelSize;
  // The popup covers the monitor: its own geometry is the monitor's.
  const QRect monitor = geometry();
  // The place is worked out in the coordinates of the whole desktop, then made relative to the
  // popup. On a monitor that starts at (1920, 0), a panel at (2500, 400) goes to (580, 400).
  RectPopup->setGeometry(PopupPanelPlace(monitor, FToolbar, s).translated(-monitor.topLeft()));
  // The grid's width decides the number of columns, so this has to run before GridArrange. A panel
  // smaller than its margins gets an empty grid, not a negative size.
  GridLayoutPopup->setGeometry(PopupPanelMargin, PopupPanelMargin,
                               std::max(0, s.width() - 2 * PopupPanelMargin),
                               std::max(0, s.height() - 2 * PopupPanelMargin));
  // A hidden popup is left alone, since PopupShow applies the shape itself before showing.
  if (isVisible()) ShapeApply();
}

void TMainPopup::SeeThroughSet(bool AOn) {
  FSeeThrough = AOn;
  if (isVisible()) ShapeApply();
}

// In see-through mode the window is cut down to the panel's outline, which leaves out the shadow.
// FShaped remembers that a shape was set, so that a reset is asked for only when there is one to
// undo.
void TMainPopup::ShapeApply() {
  if (!FSeeThrough) {
    if (FShaped) Desktop().WindowShapeReset(winId());
    FShaped = false;
    return;
  }
  // The panel's rounded outline, stroke included, in the window's device pixels.
  const qreal dpr = devicePixelRatioF();
  const QRectF panel = RectPopup->geometry();
  // The path's radius is 10, and the stroke reaches 1.5 further out, so its outer edge has a
  // radius of 11.5, or 23 device pixels at a ratio of 2.
  const qreal radius = (PanelRadius + PanelStrokeWidth / 2) * dpr;
  QPainterPath outline;
  outline.addRoundedRect(QRectF(panel.topLeft() * dpr, panel.size() * dpr), radius, radius);
  const QRegion region(outline.toFillPolygon().toPolygon());
  // The outline goes over as a list of rectangles, since a region is made of those. Asking for
  // winId creates the native window if there is none yet, so this works before the first show.
  Desktop().WindowShapeSet(winId(), TInputRects(region.begin(), region.end()));
  FShaped = true;
}

void TMainPopup::GridArrange() {
  // A horizontal grid: cells flow left to right and wrap when the row is full.
  const int cols = GridColumns();
  for (int i = 0; i < FFilled; ++i) {
    // With 7 columns, cell 9 lands in column 9 % 7 = 2 of row 9 / 7 = 1, both counted from zero.
    FCells[static_cast<size_t>(i)]->setGeometry((i % cols) * PopupCellSize + CellMargin,
                                                (i / cols) * PopupCellSize + CellMargin,
                                                CellButtonSize, CellButtonSize);
  }
}

void TMainPopup::CellsBegin(TPopupFilling AFilling, const TStockPen& ACur, int ACount,
                            QSize APanelSize) {
  FFilling = AFilling;
  // The click handlers start from this pen, so a choice changes the pen as it was at the filling.
  FCurPen = ACur;
  FFilled = std::clamp(ACount, 0, PopupCellCount);
  for (int i = 0; i < PopupCellCount; ++i) {
    TFlatBtn* b = FCells[static_cast<size_t>(i)];
    const bool filled = i < FFilled;
    b->setVisible(filled);
    // An earlier filling may have disabled this button as a kind or as the picture command. A
    // filling that disables cells must therefore do so after this call.
    if (filled) b->setEnabled(true);
  }
  FPanelSize = APanelSize;
  PanelPlace();
  // Follows PanelPlace, which gives the grid the width that the columns are counted from.
  GridArrange();
}

void TMainPopup::ColorPopupFill(const TStockPen& ACur) {
  CellsBegin(TPopupFilling::Colors, ACur, PenColorCount, {670, 110});
  // For a rainbow kind the rainbow cell is the current one, whatever colour the pen itself
  // carries.
  const TAlphaColor current = RainbowKinds.Contains(ACur.YnkType) ? RainbowColor : ACur.YnkColor;
  for (int i = 0; i < PenColorCount; ++i) {
    TFlatBtn* b = FCells[static_cast<size_t>(i)];
    const TAlphaColor c = FSetup->PenColors[static_cast<size_t>(i)];
    SetColorButton(b, c, c == current);
    b->setToolTip(c == RainbowColor ? QStringLiteral("Rainbow")
                                    : QStringLiteral("Colour %1").arg(QColor::fromRgba(c).name()));
    // Set at every filling, because the same button may have served another one with another
    // handler.
    b->SetOnExecute([this](TFlatBtn* s) { ColorChosenClick(s); });
  }
}

void TMainPopup::WidthPopupFill(const TStockPen& ACur) {
  CellsBegin(TPopupFilling::Widths, ACur, PenWidthCount, {600, 110});
  for (int i = 0; i < PenWidthCount; ++i) {
    TFlatBtn* b = FCells[static_cast<size_t>(i)];
    const float w = FSetup->PenWidths[static_cast<size_t>(i)];
    b->SetColor(FlatBtnBlue);
    // An exact comparison: a pen whose width is not among those of the setup matches no cell.
    SetWidthButton(b, w, w == ACur.YnkWidth);
    b->setToolTip(QStringLiteral("Width %1").arg(static_cast<double>(w)));
    b->SetOnExecute([this](TFlatBtn* s) { WidthChosenClick(s); });
  }
}

void TMainPopup::DashPopupFill(const TStockPen& ACur) {
  // Counts on DashDotDot being the last dash; each value up to it needs an entry in DashNames.
  constexpr int count = static_cast<int>(TStrokeDash::DashDotDot) + 1;
  CellsBegin(TPopupFilling::Dashes, ACur, count, {390, 110});
  for (int i = 0; i < count; ++i) {
    TFlatBtn* b = FCells[static_cast<size_t>(i)];
    const auto d = static_cast<TStrokeDash>(i);
    b->SetColor(FlatBtnBlue);
    SetDashButton(b, d, d == ACur.YnkDash);
    b->setToolTip(QString::fromLatin1(DashNames[i]));
    b->SetOnExecute([this](TFlatBtn* s) { DashChosenClick(s); });
  }
}

void TMainPopup::KindPopupFill(const TStockPen& ACur) {
  // Holds the table columns of the kinds the setup shows, so that hidden kinds leave no gap in the
  // grid.
  std::vector<int> columns;
  for (int k = 0; k < ShowKindCount; ++k)
    if (FSetup->ShowKinds[static_cast<size_t>(k)]) columns.push_back(k);
  const int n = static_cast<int>(columns.size());
  // The panel is exactly n cells wide inside its margins, which makes the grid wrap after n cells
  // and puts the table's second row beneath the first.
  CellsBegin(TPopupFilling::Kinds, ACur, 2 * n, {PopupCellSize * n + 2 * PopupPanelMargin, 180});
  const bool rainbow = RainbowKinds.Contains(ACur.YnkType);
  for (int row = 0; row < 2; ++row) {
    for (int j = 0; j < n; ++j) {
      // With table columns 0, 2 and 5 shown, n is 3, and cell 4 is row 1, j 1: the kind at row 1,
      // column 2 of the table.
      const int cell = row * n + j;
      TFlatBtn* b = FCells[static_cast<size_t>(cell)];
      const TYnkType kind =
          KindPopupTable[static_cast<size_t>(row)][static_cast<size_t>(columns[j])];
      // The rainbow test comes first, so it wins over the marker's green for a kind that is in
      // both sets.
      TAlphaColor face = FlatBtnBlue;
      if (RainbowKinds.Contains(kind))
        face = RainbowColor;
      else if (MarkerKinds.Contains(kind))
        face = FlatBtnGreen;
      b->SetColor(face);
      SetKindButton(b, kind, kind == ACur.YnkType);
      b->setToolTip(QString::fromLatin1(QByteArrayView(KindTraits(kind).Name)));
      // A rainbow pen can only become the rainbow marker or stay a rainbow pen.
      if (rainbow) b->setEnabled(PlainKinds.Contains(kind));
      b->SetOnExecute([this](TFlatBtn* s) { KindChosenClick(s); });
    }
  }
}

void TMainPopup::StockPopupFill(const TStockPen& ACur) {
  CellsBegin(TPopupFilling::Stock, ACur, StockedPenCount, {740, 110});
  for (int i = 0; i < StockedPenCount; ++i) {
    TFlatBtn* b = FCells[static_cast<size_t>(i)];
    const TStockPen& pen = FSetup->StockedPens[static_cast<size_t>(i)];
    // The stamp names only the index: a pen edited in the setup dialog since this cell was
    // drawn would otherwise keep its old picture.
    if (FStockShown[static_cast<size_t>(i)] != pen) b->SetStamp(std::monostate{});
    SetStockButton(b, i, pen, pen == ACur, FSetup->StockedPens[0].YnkColor);
    // Noted for the next filling, which clears the stamp only when the pen differs from this one.
    FStockShown[static_cast<size_t>(i)] = pen;
    // Pens count from zero in the code and from one for the user: index 0 reads as pen 1.
    b->setToolTip(KeyTooltip(QStringLiteral("Stocked pen %1").arg(i + 1), StockKey(i)));
    b->SetOnExecute([this](TFlatBtn* s) { StockChosenClick(s); });
  }
}

void TMainPopup::MenuPopupFill(const TStockPen& ACur, bool APictAvailable) {
  CellsBegin(TPopupFilling::Menu, ACur, PopupCellCount, {670, 180});
  for (int i = 0; i < PopupCellCount; ++i) {
    SetCommandButton(
        FCells[static_cast<size_t>(i)], MenuPopupCommands[static_cast<size_t>(i)], ACur,
        FlatBtnBlue, [this](TFlatBtn* s) { MenuChosenClick(s); }, nullptr);
    FCells[static_cast<size_t>(i)]->setToolTip(
        CommandTooltip(MenuPopupCommands[static_cast<size_t>(i)]));
  }
  // CellsBegin has enabled every cell, so this is set afresh at each filling.
  FCells[MenuPictCell]->setEnabled(APictAvailable);
}

void TMainPopup::PopupShow(const QRect& AMonitorRect, const QRect& AToolbar) {
  // Stored before the geometry changes: a popup that is already visible places its panel from the
  // resize event, using this rectangle.
  FToolbar = AToolbar;
  // An empty rectangle leaves the popup where it was.
  if (!AMonitorRect.isEmpty()) setGeometry(AMonitorRect);
  // While the popup is hidden its resize event is still to come, and the toolbar may have moved
  // without any change of size. ShapeApply needs the panel in its final place.
  PanelPlace();
  // Cut before it maps: an opaque shadow would flash over the monitor.
  ShapeApply();
  show();
  // Override-redirect windows stack in map order; make sure it lies above the overlay.
  WindowRaise(winId());
}

void TMainPopup::PopupClose() {
  // Only hides: the cells, their stamps and FCurPen stay until the next filling, and the click
  // handlers below still read them after this call.
  hide();
}

void TMainPopup::RectShadowClick() {
  PopupClose();
}

void TMainPopup::ColorChosenClick(TFlatBtn* ASender) {
  // Closed before the signal goes out, so a receiver finds the popup out of the way. A stamp that
  // holds no colour just closes it; the other handlers follow the same pattern.
  PopupClose();
  if (const auto c = StampColor(ASender->Stamp()))
    Q_EMIT PenChosen(ColorChosen(FCurPen, *c, *FSetup));
}

void TMainPopup::WidthChosenClick(TFlatBtn* ASender) {
  PopupClose();
  if (const auto w = StampWidth(ASender->Stamp()))
    Q_EMIT PenChosen(WidthChosen(FCurPen, *w, *FSetup));
}

void TMainPopup::DashChosenClick(TFlatBtn* ASender) {
  PopupClose();
  if (const auto d = StampDash(ASender->Stamp()))
    Q_EMIT PenChosen(DashChosen(FCurPen, *d, *FSetup));
}

void TMainPopup::KindChosenClick(TFlatBtn* ASender) {
  PopupClose();
  if (const auto k = StampKind(ASender->Stamp()))
    Q_EMIT PenChosen(KindChosen(FCurPen, *k, *FSetup));
}

void TMainPopup::StockChosenClick(TFlatBtn* ASender) {
  PopupClose();
  // Sends the index, not a pen, so the receiver looks up the stocked pen itself.
  if (const auto i = StampStock(ASender->Stamp())) Q_EMIT StockChosen(StockIndexClamp(*i));
}

void TMainPopup::MenuChosenClick(TFlatBtn* ASender) {
  PopupClose();
  // As the popup is hidden by now, a receiver can fill and show it again for the chosen command.
  if (const auto c = StampCommand(ASender->Stamp())) Q_EMIT MenuChosen(*c);
}
