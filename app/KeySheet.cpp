/*
 * Draws a list of keys and their actions over the whole parent widget and closes it at the next
 * key or mouse press. SheetShow rebuilds the sections from the setup, covers the parent and takes
 * the keyboard focus. Each paint measures and lays out those sections afresh, so no layout is kept
 * between paints. SheetClose hides the sheet and returns the focus to the parent.
 */
#include "app/KeySheet.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr QRgb SheetDim = 0xB0101010;
constexpr QRgb PanelFill = 0xF0262A30;
constexpr QRgb TitleColor = 0xFFFFD37A;
constexpr QRgb KeyColor = 0xFF9AD1FF;
constexpr QRgb TextColor = 0xFFF0F0F0;
constexpr int Margin = 28;
constexpr int ColumnGap = 40;
constexpr int KeyGap = 16;
// The least room kept around the panel on every side.
constexpr int FitMargin = 12;

// A section laid out: its height, and the width of its keys and actions.
struct TBlock {
  // Points into FSections, so a block must not outlive the paint that made it.
  const TKeySheetSection* Section;
  int KeysWidth = 0;
  int ActionWidth = 0;
  int Height = 0;
};

}  // namespace

TKeySheet::TKeySheet(QWidget* AParent) : QWidget(AParent) {
  setObjectName(QStringLiteral("KeySheet"));
  // paintEvent fills the whole rectangle itself, so a background painted by Qt would be wasted.
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  hide();
}

void TKeySheet::SheetShow(const TSetup& ASetup) {
  // Built anew at each showing, so changes in the setup since the last one appear.
  FSections = KeySheetSections(ASetup);
  if (parentWidget() != nullptr) setGeometry(parentWidget()->rect());
  raise();
  show();
  setFocus(Qt::OtherFocusReason);
  update();
}

void TKeySheet::SheetClose() {
  // Without this test a second close would pull the focus to the parent from wherever it has gone
  // since.
  if (isHidden()) return;
  hide();
  if (QWidget* p = parentWidget()) p->setFocus(Qt::OtherFocusReason);
}

void TKeySheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Source stores the translucent colour as it is, alpha included, instead of blending it with
  // what the buffer holds; the panel and the text are blended over it afterwards.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), QColor::fromRgba(SheetDim));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QFont text = font();
  text.setPixelSize(15);
  QFont bold = text;
  bold.setBold(true);
  QFont head = bold;
  head.setPixelSize(22);
  const QFontMetrics fm(text);
  const QFontMetrics fb(bold);
  const QFontMetrics fh(head);
  const int line = fm.height() + 4;

  std::vector<TBlock> blocks;
  for (const TKeySheetSection& s : FSections) {
    TBlock b{&s};
    for (const TKeySheetLine& l : s.Lines) {
      b.KeysWidth = std::max(b.KeysWidth, fb.horizontalAdvance(l.Keys));
      b.ActionWidth = std::max(b.ActionWidth, fm.horizontalAdvance(l.Action));
    }
    // The title starts at the left edge of the keys and may run on over the actions. With keys 80
    // wide and a title of 200, the actions get at least 200 - 80 - 16 = 104; a short title gives a
    // smaller or negative number, which max ignores.
    b.ActionWidth = std::max(b.ActionWidth, fb.horizontalAdvance(s.Title) - b.KeysWidth - KeyGap);
    // The same steps move cy in the drawing loop below: title and 8, the lines, then 18. Change
    // both together, or the text no longer fits the panel.
    b.Height = fb.height() + 8 + line * static_cast<int>(s.Lines.size()) + 18;
    blocks.push_back(b);
  }
  // Two columns: the first sections on the left until about half the height is used.
  int total = 0;
  for (const TBlock& b : blocks) total += b.Height;
  // Starts with one column, so that without sections columns.size() - 1 is zero further down and
  // does not wrap around.
  std::vector<std::vector<const TBlock*>> columns(1);
  int used = 0;
  for (const TBlock& b : blocks) {
    // A section moves to the right once more than half of it would lie past the middle. Heights of
    // 200, 150 and 100 have their middle at 225: the second gives 200 + 75 = 275 and starts the
    // right column, and the third stays there. The test of used keeps a tall first section from
    // leaving the left column empty.
    if (used > 0 && used + b.Height / 2 > total / 2 && columns.size() < 2) {
      columns.emplace_back();
      used = 0;
    }
    // Taking addresses is possible only now that blocks no longer grows.
    columns.back().push_back(&b);
    used += b.Height;
  }
  std::vector<int> keysW(columns.size(), 0);
  std::vector<int> colW(columns.size(), 0);
  int panelH = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    int h = 0;
    int actionW = 0;
    for (const TBlock* b : columns[c]) {
      keysW[c] = std::max(keysW[c], b->KeysWidth);
      actionW = std::max(actionW, b->ActionWidth);
      h += b->Height;
    }
    colW[c] = keysW[c] + KeyGap + actionW;
    panelH = std::max(panelH, h);
  }
  int panelW = 0;
  for (int w : colW) panelW += w;
  panelW += ColumnGap * static_cast<int>(columns.size() - 1) + 2 * Margin;
  const QString title = QStringLiteral("Keys and pointer");
  const QString hint = QStringLiteral("Any key or click closes this list");
  panelH += 2 * Margin + fh.height() + 14 + fm.height();
  // Title and hint share one row: a margin on each side and one between them.
  panelW = std::max(panelW, fh.horizontalAdvance(title) + fm.horizontalAdvance(hint) + 3 * Margin);

  // On a small output the whole panel is scaled down to fit, so no key is cut off.
  const double fit = std::min({1.0, static_cast<double>(width() - 2 * FitMargin) / panelW,
                               static_cast<double>(height() - 2 * FitMargin) / panelH});
  // With the origin in the middle, scaling keeps the panel centred. A sheet 1000 wide with a panel
  // of 1220 gives 976 / 1220, a fit of 0.8.
  p.translate(QRectF(rect()).center());
  // An output smaller than the two margins gives a fit of zero or less, which cannot serve as a
  // scale.
  if (fit > 0 && fit < 1) p.scale(fit, fit);
  const QRect panel(-panelW / 2, -panelH / 2, panelW, panelH);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(PanelFill));
  p.drawRoundedRect(panel, 12, 12);

  int y = panel.top() + Margin;
  p.setFont(head);
  p.setPen(QColor::fromRgba(TextColor));
  p.drawText(QRect(panel.left() + Margin, y, panelW - 2 * Margin, fh.height()),
             Qt::AlignLeft | Qt::AlignVCenter, title);
  p.setFont(text);
  p.drawText(QRect(panel.left() + Margin, y, panelW - 2 * Margin, fh.height()),
             Qt::AlignRight | Qt::AlignVCenter, hint);
  y += fh.height() + 14;

  int x = panel.left() + Margin;
  for (size_t c = 0; c < columns.size(); ++c) {
    int cy = y;
    for (const TBlock* b : columns[c]) {
      p.setFont(bold);
      p.setPen(QColor::fromRgba(TitleColor));
      p.drawText(QPoint(x, cy + fb.ascent()), b->Section->Title);
      cy += fb.height() + 8;
      for (const TKeySheetLine& l : b->Section->Lines) {
        p.setFont(bold);
        p.setPen(QColor::fromRgba(KeyColor));
        // Keys end and actions begin at the same gap all down the column, since keysW holds the
        // widest keys of all its sections.
        p.drawText(QRect(x, cy, keysW[c], line), Qt::AlignRight | Qt::AlignVCenter, l.Keys);
        p.setFont(text);
        p.setPen(QColor::fromRgba(TextColor));
        p.drawText(QRect(x + keysW[c] + KeyGap, cy, colW[c] - keysW[c] - KeyGap, line),
                   Qt::AlignLeft | Qt::AlignVCenter, l.Action);
        cy += line;
      }
      cy += 18;
    }
    x += colW[c] + ColumnGap;
  }
}

void TKeySheet::keyPressEvent(QKeyEvent* AEvent) {
  // Accepted, so that the key does not travel on to the parent as well.
  AEvent->accept();
  SheetClose();
}

void TKeySheet::keyReleaseEvent(QKeyEvent* AEvent) {
  // The release of the key that opened or closed the sheet.
  AEvent->accept();
}

void TKeySheet::mousePressEvent(QMouseEvent* AEvent) {
  AEvent->accept();
  SheetClose();
}

void TKeySheet::mouseReleaseEvent(QMouseEvent* AEvent) {
  AEvent->accept();
}
