// Building the setup dialog: the left column, the six pages and the bottom bar, laid out so
// that the dialog keeps its design size and grows only where fonts, captions or the screen's
// scale need more; where its screen has less room, the column and pages scroll. The
// whiteboard and Detailed pages are built from the setting rows.
#include "setup/FrmSetup.h"

#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyCombination>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/DesktopBinding.h"
#include "platform/Services.h"
#include "settings/SettingRows.h"

namespace {

constexpr int FormWidth = 1000;
constexpr int FormHeight = 600;
constexpr int ColumnWidth = 193;
constexpr int BottomHeight = 50;
constexpr int ControlHeight = 26;
constexpr TAlphaColor FormFill = 0xFFEEEEEE;
constexpr TAlphaColor KindSquareColor = 0xFF1BA1E2;

const QString FontFamily = QStringLiteral("Tahoma");

QFont TextFont(int APixelSize) {
  QFont f(FontFamily);
  f.setPixelSize(APixelSize);
  return f;
}

template <typename T>
T* Named(T* AWidget, const QString& AName) {
  AWidget->setObjectName(AName);
  return AWidget;
}

QLabel* NewLabel(QWidget* AParent, const QString& AName, const QString& AText, int APixelSize,
                 Qt::Alignment AAlign = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* lb = Named(new QLabel(AText, AParent), AName);
  lb->setFont(TextFont(APixelSize));
  lb->setAlignment(AAlign);
  return lb;
}

QSpinBox* NewTrackEdit(QWidget* AParent, const QString& AName, int AMin, int AMax) {
  auto* sb = Named(new QSpinBox(AParent), AName);
  sb->setRange(AMin, AMax);
  sb->setAlignment(Qt::AlignRight);
  // The width boxes redraw their previews while the user types.
  sb->setKeyboardTracking(true);
  return sb;
}

QCheckBox* NewSwitch(QWidget* AParent, const QString& AName) {
  auto* sw = Named(new QCheckBox(AParent), AName);
  sw->setCursor(Qt::PointingHandCursor);
  return sw;
}

// A button of the bottom bar: its design width where there is room, down to its text's
// where the screen has less.
class TBarButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;
  QSize sizeHint() const override { return QPushButton::sizeHint().expandedTo(QSize(120, 22)); }
};

constexpr int WhiteboardPage = 4;
constexpr int DetailedPage = 5;

QString Text(std::string_view AText) {
  return QString::fromLatin1(QByteArrayView(AText));
}

// The kind names of the stocked pens' lists, in KindIndexTable order.
QStringList KindListItems() {
  QStringList items;
  for (TYnkType kind : KindIndexTable) items << Text(KindTraits(kind).StockName);
  return items;
}

// The name of a column of the kind popup: its pen-side kind's list name without " Pen".
QString KindColumnName(int AColumn) {
  QString name = Text(KindTraits(KindPopupTable[0][static_cast<size_t>(AColumn)]).StockName);
  if (name.endsWith(QLatin1String(" Pen"))) name.chop(4);
  return name;
}

const QStringList DashListItems{QStringLiteral("Solid"), QStringLiteral("Dash"),
                                QStringLiteral("Dot"), QStringLiteral("DashDot"),
                                QStringLiteral("DashDotDot")};

}  // namespace

TFrmSetup::TFrmSetup(QWidget* AParent)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
  FormCreate();
}

void TFrmSetup::FormCreate() {
  setObjectName(QStringLiteral("FrmSetup"));
  setWindowTitle(QStringLiteral("Setup"));
  setModal(true);
  setFont(TextFont(12));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(FormFill));
  setPalette(pal);
  setAutoFillBackground(true);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  ScrollPages = Named(new QScrollArea(this), QStringLiteral("ScrollPages"));
  ScrollPages->setFrameShape(QFrame::NoFrame);
  ScrollPages->setWidgetResizable(true);
  // The keyboard goes to the controls as it did without scrolling (the first colour box first).
  ScrollPages->setFocusPolicy(Qt::NoFocus);
  auto* body = Named(new QWidget, QStringLiteral("PagesBody"));
  auto* top = new QHBoxLayout(body);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  // Before the controls are made: the keyboard takes them in the order they are made, the
  // bottom bar's last.
  ScrollPages->setWidget(body);
  root->addWidget(ScrollPages, 1);

  // Left column: the title, then the page selectors one under the other.
  auto* column = Named(new QWidget(this), QStringLiteral("RectBackground"));
  column->setAutoFillBackground(true);
  column->setMinimumWidth(ColumnWidth);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(0);
  LbTitle =
      NewLabel(column, QStringLiteral("LbTitle"), QStringLiteral("Setup"), 36, Qt::AlignCenter);
  LbTitle->setMinimumHeight(100);
  {
    QPalette lp = LbTitle->palette();
    lp.setColor(QPalette::WindowText, QColor(0xFF444444u));
    LbTitle->setPalette(lp);
  }
  columnLayout->addWidget(LbTitle);
  const QStringList captions{QStringLiteral("Pen Color"),  QStringLiteral("Pen Thickness"),
                             QStringLiteral("Pen Kind"),   QStringLiteral("Stocked Pens"),
                             QStringLiteral("Whiteboard"), QStringLiteral("Detailed")};
  for (int i = 0; i < PageCount; ++i) {
    auto* r = Named(new TPageSelector(i, captions[i], column), QStringLiteral("Rect%1").arg(i));
    r->setFont(TextFont(18));
    r->setIndent(20);
    r->setMinimumHeight(50);
    connect(r, &TPageSelector::Clicked, this, &TFrmSetup::TabSelect);
    columnLayout->addWidget(r);
    Rect[i] = r;
  }
  columnLayout->addStretch(1);
  top->addWidget(column);

  TabControl1 = Named(new QStackedWidget(this), QStringLiteral("TabControl1"));
  top->addWidget(TabControl1, 1);
  CreatePenColorPage();
  CreatePenWidthPage();
  CreatePenKindPage();
  CreateStockedPenPage();
  CreateWhiteboardPage();
  CreateDetailedPage();
  CreateBottomBar();

  TabSelect(0);
  SizeToContent();
}

void TFrmSetup::changeEvent(QEvent* AEvent) {
  QDialog::changeEvent(AEvent);
  // New captions or faces may need more room than the design size gives (once the dialog
  // is built: its own font is set before its layout exists).
  if ((AEvent->type() == QEvent::LanguageChange || AEvent->type() == QEvent::FontChange) &&
      ButtonCancel != nullptr)
    SizeToContent();
}

void TFrmSetup::SizeToContent() {
  // The design size, or more where the content needs it (larger fonts, longer captions).
  // The pages' layouts answer for their widgets' new sizes only once asked afresh.
  for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
  for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
  layout()->activate();
  // The scroll area asks for little itself: the content is its widget and the bottom bar.
  const QSize pages = ScrollPages->widget()->minimumSizeHint();
  const QSize bar = FBottomBar->minimumSizeHint();
  FContentSize =
      QSize(FormWidth, FormHeight)
          .expandedTo(QSize(std::max(pages.width(), bar.width()), pages.height() + bar.height()));
  setFixedSize(FContentSize);
  if (isVisible()) ScreenFit();
}

void TFrmSetup::setVisible(bool AVisible) {
  // Sized before it shows, so that the dialog's placement (centred on its parent, kept on the
  // screen) works with the size it will have.
  if (AVisible && !isVisible()) {
    FPlacedThisShow = false;
    ScreenFit();
    // Each opening starts at the top of the column and the page.
    ScrollPages->horizontalScrollBar()->setValue(ScrollPages->horizontalScrollBar()->minimum());
    ScrollPages->verticalScrollBar()->setValue(ScrollPages->verticalScrollBar()->minimum());
  }
  QDialog::setVisible(AVisible);
}

void TFrmSetup::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  // The frame is known once the window is exposed, and the window manager may put it where
  // it was before, so that no move follows.
  if (windowHandle() != nullptr) windowHandle()->installEventFilter(this);
  ScreenFit();
}

bool TFrmSetup::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == windowHandle() && AEvent->type() == QEvent::Expose && isVisible() &&
      windowHandle()->isExposed())
    ScreenFit();
  return QDialog::eventFilter(AWatched, AEvent);
}

void TFrmSetup::moveEvent(QMoveEvent* AEvent) {
  QDialog::moveEvent(AEvent);
  // The window manager's frame becomes known when it frames the window, and a move may take
  // the dialog to another screen.
  if (isVisible()) ScreenFit();
}

void TFrmSetup::ScreenFit() {
  // The screen it shows on: its parent's until it has a window of its own.
  const QWidget* placed =
      windowHandle() == nullptr && parentWidget() != nullptr ? parentWidget()->window() : this;
  const QScreen* where = placed->screen();
  if (where == nullptr) return;
  const QRect free = where->availableGeometry();
  const QWindow* handle = windowHandle();
  QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
  // The window manager's frame extents may come after the window is exposed: until they do,
  // the frame last seen stands for them.
  if (!frame.isNull())
    FFrameSeen = frame;
  else
    frame = FFrameSeen;
  const QSize size = FContentSize.boundedTo(free.size().shrunkBy(frame)).expandedTo(QSize(1, 1));
  if (size != this->size()) setFixedSize(size);
  // The widget's own frame strut is brought up to date only by moves and resizes.
  const QRect outer = geometry().marginsAdded(frame);
  if (!isVisible() || FPlacedThisShow || free.contains(outer)) return;
  // Once a showing, so that a window manager that places it otherwise is not argued with: the
  // frame inside the free area, its top left first (where the title bar is).
  FPlacedThisShow = true;
  QPoint to = outer.topLeft();
  to.setX(std::max(free.left(), std::min(to.x(), free.right() + 1 - outer.width())));
  to.setY(std::max(free.top(), std::min(to.y(), free.bottom() + 1 - outer.height())));
  // Placed by its client area: a move() places the frame only where Qt already knows it.
  setGeometry(QRect(to + QPoint(frame.left(), frame.top()), size));
  // The next showing is placed by the dialog again (centred on its parent).
  setAttribute(Qt::WA_Moved, false);
}

QWidget* TFrmSetup::NewPage(const QString& AHeader) {
  auto* page = Named(new QWidget, QStringLiteral("TabItem%1").arg(TabControl1->count() + 1));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 8, 0, 8);
  layout->setSpacing(0);
  QLabel* header =
      NewLabel(page, QStringLiteral("LbHeader%1").arg(TabControl1->count()), AHeader, 20);
  header->setMinimumHeight(40);
  header->setContentsMargins(30, 0, 30, 0);
  layout->addWidget(header);
  TabControl1->addWidget(page);
  return page;
}

QVBoxLayout* TFrmSetup::PageLayout(QWidget* APage) {
  return static_cast<QVBoxLayout*>(APage->layout());
}

void TFrmSetup::CreatePenColorPage() {
  QWidget* page = NewPage(QStringLiteral("Pen Colors Popup"));
  // Eight boxes 90 by 65 in 100-wide cells, centred in the page.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 22, 0, 0);
  row->setSpacing(10);
  row->addStretch(1);
  for (int i = 0; i < ColorCount; ++i) {
    auto* cb = Named(new TColorBox(page), QStringLiteral("CbColor%1").arg(i));
    cb->setMinimumSize(90, 65);
    row->addWidget(cb);
    CbColor[i] = cb;
  }
  row->addStretch(1);
  PageLayout(page)->addLayout(row);
  PageLayout(page)->addStretch(1);
}

void TFrmSetup::CreatePenWidthPage() {
  QWidget* page = NewPage(QStringLiteral("Pen Thickness Popup"));
  // A disc over its number box, in 90-wide cells from the left.
  auto* grid = new QGridLayout;
  grid->setContentsMargins(30, 22, 30, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  for (int i = 0; i < ColorCount; ++i) {
    auto* img = Named(new TPictureBox(80, 80, page), QStringLiteral("CTImage%1").arg(i));
    grid->addWidget(img, 0, i);
    CTImage[i] = img;
    QSpinBox* tb = NewTrackEdit(page, QStringLiteral("CTBar%1").arg(i), 1, 60);
    tb->setMinimumSize(80, 32);
    grid->addWidget(tb, 1, i);
    connect(tb, &QSpinBox::valueChanged, this, [this, i](int) { CTBarXChange(i); });
    CTBar[i] = tb;
  }
  grid->setColumnStretch(ColorCount, 1);
  PageLayout(page)->addLayout(grid);
  PageLayout(page)->addStretch(1);
}

void TFrmSetup::CreatePenKindPage() {
  QWidget* page = NewPage(QStringLiteral("Pen Kind Popup"));
  auto* grid = new QGridLayout;
  grid->setContentsMargins(30, 22, 30, 0);
  grid->setHorizontalSpacing(20);
  grid->setVerticalSpacing(4);
  // A box for every column with a switch, in column order, named after its column.
  int slot = 0;
  for (int i = 0; i < ShowKindCount; ++i) {
    const TPopupSwitch kind = KindPopupSwitch(i);
    if (kind == TPopupSwitch::Always) continue;
    // The kind's icon on a 60-by-60 square of the popup's button colour.
    // Drawn for the screen's ratio, on a square of as many device pixels.
    const qreal ratio = devicePixelRatioF();
    const QImage icon = LoadBitmapResource(
        Text(KindTraits(KindPopupTable[0][static_cast<size_t>(i)]).Picture), ratio);
    QPixmap square(QSize(60, 60) * ratio);
    square.setDevicePixelRatio(ratio);
    square.fill(QColor::fromRgba(KindSquareColor));
    {
      QPainter p(&square);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      const QSize logical = icon.deviceIndependentSize().toSize();
      const QSize sz = logical.scaled(60, 60, Qt::KeepAspectRatio).boundedTo(logical);
      p.drawImage(QRect(QPoint((60 - sz.width()) / 2, (60 - sz.height()) / 2), sz), icon);
    }
    const QString caption = KindColumnName(i);
    auto* ck = Named(new QCheckBox(page), QStringLiteral("CKBox%1").arg(i));
    ck->setIcon(QIcon(square));
    ck->setIconSize(QSize(60, 60));
    ck->setToolTip(caption);
    ck->setCursor(Qt::PointingHandCursor);
    ck->setMinimumSize(90, 60);
    grid->addWidget(ck, 0, slot, Qt::AlignHCenter);
    CKBox[static_cast<size_t>(i)] = ck;
    // The kind's name under its box: the icons alone are small for a first-time reader.
    QLabel* name = NewLabel(page, QStringLiteral("LbCK%1").arg(i), caption, 12, Qt::AlignCenter);
    name->setMinimumSize(90, 20);
    grid->addWidget(name, 1, slot);
    // A hidden column (the order kind) cannot be switched here; a value from the file is kept.
    if (kind == TPopupSwitch::Hidden) {
      name->hide();
      ck->hide();
    }
    ++slot;
  }
  grid->setColumnStretch(slot, 1);
  PageLayout(page)->addLayout(grid);
  PageLayout(page)->addStretch(1);
}

void TFrmSetup::CreateStockedPenPage() {
  QWidget* page = NewPage(QStringLiteral("Stocked Pens"));
  const QStringList kinds = KindListItems();
  // Ten panels, five to a row.
  auto* grid = new QGridLayout;
  grid->setContentsMargins(10, 14, 10, 0);
  grid->setSpacing(20);
  for (int i = 0; i < StockedPenCount; ++i) {
    auto* panel = Named(new QWidget(page), QStringLiteral("LayoutSP%1").arg(i));
    panel->setMinimumSize(140, 210);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The number key that selects the pen: 1..9, then 0.
    QLabel* number = NewLabel(panel, QStringLiteral("LbSP%1").arg(i), QString::number((i + 1) % 10),
                              20, Qt::AlignCenter);
    number->setMinimumHeight(30);
    column->addWidget(number);
    auto* img = Named(new TPictureBox(140, 40, panel), QStringLiteral("ImageSP%1").arg(i));
    column->addWidget(img, 0, Qt::AlignHCenter);
    SPImage[i] = img;

    auto* clr = Named(new TColorBox(panel), QStringLiteral("ComboColorBoxSP%1").arg(i));
    clr->setToolTip(QStringLiteral("Color"));
    QSpinBox* wd = NewTrackEdit(panel, QStringLiteral("ComboTrackBarSP%1").arg(i), StockWidthMin,
                                StockWidthMax);
    wd->setToolTip(QStringLiteral("Thickness"));
    auto* dash = Named(new QComboBox(panel), QStringLiteral("ComboBoxSP%1").arg(i));
    dash->addItems(DashListItems);
    dash->setToolTip(QStringLiteral("Line style"));
    auto* kind = Named(new QComboBox(panel), QStringLiteral("SPKndBxSP%1").arg(i));
    kind->addItems(kinds);
    kind->setMaxVisibleItems(kinds.size());
    kind->setToolTip(QStringLiteral("Kind"));
    // The panels are narrow: a smaller face lets "Double Arrow Brush" fit its list.
    for (QWidget* w :
         {static_cast<QWidget*>(wd), static_cast<QWidget*>(dash), static_cast<QWidget*>(kind)})
      w->setFont(TextFont(11));
    for (QWidget* w : {static_cast<QWidget*>(clr), static_cast<QWidget*>(wd),
                       static_cast<QWidget*>(dash), static_cast<QWidget*>(kind)}) {
      w->setMinimumHeight(ControlHeight);
      column->addWidget(w);
    }
    column->addStretch(1);
    grid->addWidget(panel, i / 5, i % 5);

    SPClrBx[i] = clr;
    SPTrkBr[i] = wd;
    SPCmbBx[i] = dash;
    SPKndBx[i] = kind;
    connect(clr, &TColorBox::Changed, this, [this, i] { SPXChange(i); });
    connect(wd, &QSpinBox::valueChanged, this, [this, i](int) { SPXChange(i); });
    connect(dash, &QComboBox::currentIndexChanged, this, [this, i](int) { SPXChange(i); });
    connect(kind, &QComboBox::currentIndexChanged, this, [this, i](int) { SPXChange(i); });
  }
  PageLayout(page)->addLayout(grid);
  PageLayout(page)->addStretch(1);
}

QWidget* TFrmSetup::NewRowControl(const TSettingRow& ARow, QWidget* AParent) {
  const QString name = SettingControlName(ARow, 0);
  switch (ARow.Control) {
    case TSetupControl::ColorBox: {
      auto* box = Named(new TColorBox(AParent), name);
      box->setMinimumSize(160, 32);
      return box;
    }
    case TSetupControl::NumberBox: {
      QSpinBox* box =
          NewTrackEdit(AParent, name, static_cast<int>(ARow.Min), static_cast<int>(ARow.Max));
      box->setMinimumSize(100, 32);
      return box;
    }
    case TSetupControl::TrackBar: {
      auto* bar = Named(new TTrackBar(ARow.Min, ARow.Max, AParent), name);
      bar->setMinimumSize(320, 32);
      return bar;
    }
    case TSetupControl::Switch: {
      QCheckBox* sw = NewSwitch(AParent, name);
      sw->setMinimumSize(60, 32);
      return sw;
    }
    case TSetupControl::List: {
      auto* list = Named(new QComboBox(AParent), name);
      for (const char* item : ARow.Items) list->addItem(QString::fromLatin1(item));
      if (!ARow.Items.empty()) list->setMaxVisibleItems(static_cast<int>(ARow.Items.size()));
      list->setMinimumSize(160, 32);
      return list;
    }
    case TSetupControl::ShortcutBox: {
      auto* edit = Named(new QKeySequenceEdit(AParent), name);
      edit->setMinimumSize(176, 32);
      return edit;
    }
    case TSetupControl::None:
    case TSetupControl::StockPen:
      break;
  }
  return nullptr;
}

void TFrmSetup::CreateWhiteboardPage() {
  QWidget* page = NewPage(QStringLiteral("Color and Line of Whiteboard"));
  // Each setting's caption over its control, in four columns, and the preview beneath.
  auto* grid = new QGridLayout;
  grid->setContentsMargins(15, 8, 15, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(4);
  int k = 0;
  for (const TSettingRow& row : SettingRows()) {
    if (row.Page != WhiteboardPage) continue;
    QLabel* caption = NewLabel(page, QStringLiteral("LbWB%1").arg(k), Text(row.Caption), 15);
    caption->setMinimumHeight(22);
    grid->addWidget(caption, 0, k);
    grid->addWidget(NewRowControl(row, page), 1, k, Qt::AlignLeft);
    grid->setColumnStretch(k, 1);
    ++k;
  }
  WBImage = Named(new TPictureBox(777, 369, page), QStringLiteral("WBImage"));
  grid->addWidget(WBImage, 2, 0, 1, k, Qt::AlignLeft | Qt::AlignTop);
  PageLayout(page)->addLayout(grid);
  PageLayout(page)->addStretch(1);

  CbClrWB0 = page->findChild<TColorBox*>(QStringLiteral("CbClrWB0"));
  CbClrWB1 = page->findChild<TColorBox*>(QStringLiteral("CbClrWB1"));
  CbTbWB0 = page->findChild<QSpinBox*>(QStringLiteral("CbTbWB0"));
  CbTbWB1 = page->findChild<QSpinBox*>(QStringLiteral("CbTbWB1"));
  connect(CbClrWB0, &TColorBox::Changed, this, &TFrmSetup::WBXChange);
  connect(CbClrWB1, &TColorBox::Changed, this, &TFrmSetup::WBXChange);
  connect(CbTbWB0, &QSpinBox::valueChanged, this, &TFrmSetup::WBXChange);
  connect(CbTbWB1, &QSpinBox::valueChanged, this, &TFrmSetup::WBXChange);
}

void TFrmSetup::CreateDetailedPage() {
  QWidget* page = NewPage(QStringLiteral("Detailed"));
  // A caption and its control on each line; a row without a caption joins the line's control.
  auto* grid = new QGridLayout;
  grid->setContentsMargins(24, 14, 24, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(24);
  grid->setColumnMinimumWidth(0, 196);
  std::vector<const TSettingRow*> rows;
  for (const TSettingRow& row : SettingRows())
    if (row.Page == DetailedPage) rows.push_back(&row);
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TSettingRow* a, const TSettingRow* b) { return a->Line < b->Line; });
  std::vector<QHBoxLayout*> lines;
  for (const TSettingRow* row : rows) {
    const auto line = static_cast<size_t>(row->Line);
    if (lines.size() <= line) lines.resize(line + 1, nullptr);
    if (lines[line] == nullptr) {
      lines[line] = new QHBoxLayout;
      lines[line]->setSpacing(8);
      grid->addLayout(lines[line], row->Line, 1);
    }
    if (!row->Caption.empty()) {
      QLabel* lb =
          NewLabel(page, QStringLiteral("LbDetail%1").arg(row->Line), Text(row->Caption), 15);
      lb->setMinimumHeight(32);
      grid->addWidget(lb, row->Line, 0);
    }
    lines[line]->addWidget(NewRowControl(*row, page));
  }
  for (QHBoxLayout* line : lines)
    if (line != nullptr) line->addStretch(1);
  grid->setColumnStretch(1, 1);
  PageLayout(page)->addLayout(grid);
  PageLayout(page)->addStretch(1);

  LbEraserWidth =
      Named(page->findChild<QLabel*>(QStringLiteral("LbDetail0")), QStringLiteral("LbEraserWidth"));
  TbEraserWidth = page->findChild<TTrackBar*>(QStringLiteral("TbEraserWidth"));
  SwPenSmoothing = page->findChild<QCheckBox*>(QStringLiteral("SwPenSmoothing"));
  CbStockPointerColor = page->findChild<TColorBox*>(QStringLiteral("CbStockPointerColor"));
  CbCrMonitor = page->findChild<QComboBox*>(QStringLiteral("CbCrMonitor"));
  CbYnkModeKey = page->findChild<QComboBox*>(QStringLiteral("CbYnkModeKey"));
  EdModeShortcut = page->findChild<QKeySequenceEdit*>(QStringLiteral("EdModeShortcut"));
  CbMenuPos = page->findChild<QComboBox*>(QStringLiteral("CbMenuPos"));
  SwToolbarMargin = page->findChild<QCheckBox*>(QStringLiteral("SwToolbarMargin"));
  SwRecRect = page->findChild<QCheckBox*>(QStringLiteral("SwRecRect"));

  MonitorListFill();
  // Beside the list: any key combination, held by this program alone (it takes precedence).
  connect(EdModeShortcut, &QKeySequenceEdit::keySequenceChanged, this,
          &TFrmSetup::ModeShortcutChange);
  EdModeShortcut->setClearButtonEnabled(true);
  EdModeShortcut->setToolTip(
      tr("A shortcut that switches modes from any program; only this program receives it. "
         "When set, the mode key above is not used."));
  // Under Wayland the program does not see keys pressed in native programs: the desktop
  // itself can run the mode switch. Beside the shortcut it binds.
  if (WaylandSession()) {
    BtBindInDesktop = Named(new QPushButton(tr("Bind in the desktop..."), page),
                            QStringLiteral("BtBindInDesktop"));
    BtBindInDesktop->setToolTip(
        tr("Makes the desktop itself switch modes with this shortcut, from every program."));
    for (QHBoxLayout* line : lines)
      if (line != nullptr && line->indexOf(EdModeShortcut) >= 0)
        line->insertWidget(line->indexOf(EdModeShortcut) + 1, BtBindInDesktop);
    connect(BtBindInDesktop, &QPushButton::clicked, this, &TFrmSetup::BindInDesktop);
  }
  connect(TbEraserWidth, &TTrackBar::Changed, this, &TFrmSetup::TbEraserWidthChange);
}

void TFrmSetup::BindInDesktop() {
  const QKeySequence sequence = EdModeShortcut->keySequence();
  const int shortcut = !sequence.isEmpty() ? sequence[0].toCombined() : 0;
  const QString title = QStringLiteral("Ynkora Desktop");
  const QString command = ToggleCommand();
  // The desktop takes a bound key from every program: the plain mode keys are not bound.
  if (shortcut == 0) {
    QMessageBox::information(
        this, title,
        tr("Choose a key combination in the shortcut box beside the mode key first (for "
           "example Ctrl+Alt+Y). The desktop takes a key it binds from every program, so ESC "
           "and F1 to F12 are not bound there."));
    return;
  }
  if (command.isEmpty()) {
    QMessageBox::warning(this, title,
                         tr("The program's own path cannot be written into the desktop's "
                            "settings safely. Bind a key to \"ynkora-desktop --toggle\" in the "
                            "desktop's keyboard settings."));
    return;
  }
  const QString keyName =
      QKeySequence(QKeyCombination::fromCombined(shortcut)).toString(QKeySequence::NativeText);
  const TDesktopKind kind = DesktopKindGet();
  if (kind == TDesktopKind::Gnome && GnomeBindingAvailable()) {
    QMessageBox ask(QMessageBox::Question, title,
                    tr("GNOME will run this command when %1 is pressed, in every program:\n%2")
                        .arg(keyName, command),
                    QMessageBox::Cancel, this);
    QPushButton* bind = ask.addButton(tr("Bind"), QMessageBox::AcceptRole);
    QPushButton* remove = nullptr;
    if (const std::optional<QString> now = GnomeBindingGet())
      remove = ask.addButton(tr("Remove the binding (%1)").arg(*now), QMessageBox::DestructiveRole);
    ask.setDefaultButton(bind);
    ask.exec();
    std::optional<QString> failed;
    if (ask.clickedButton() == bind)
      failed = GnomeBindingSet(shortcut, command);
    else if (remove != nullptr && ask.clickedButton() == remove)
      failed = GnomeBindingRemove();
    else
      return;
    if (failed)
      QMessageBox::warning(this, title,
                           tr("GNOME's settings could not be changed: %1.").arg(*failed));
    else
      QMessageBox::information(
          this, title,
          ask.clickedButton() == bind
              ? tr("Done: %1 switches modes. It is listed in GNOME's Settings, Keyboard, "
                   "Custom Shortcuts, and removed from there or here.")
                    .arg(keyName)
              : tr("The desktop's binding is removed."));
    return;
  }
  const QString line = DesktopConfigLine(kind, shortcut, command);
  QMessageBox box(
      QMessageBox::Information, title,
      line.isEmpty() ? tr("Add a keyboard shortcut for %1 in %2's keyboard settings that runs:\n%3")
                           .arg(keyName, DesktopKindName(kind), command)
                     : tr("Add this line to %1's configuration and reload it:\n%2")
                           .arg(DesktopKindName(kind), line),
      QMessageBox::Ok, this);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}

void TFrmSetup::CreateBottomBar() {
  auto* bar = Named(new QWidget(this), QStringLiteral("LayoutBT"));
  FBottomBar = bar;
  bar->setMinimumHeight(BottomHeight);
  auto* row = new QHBoxLayout(bar);
  // The page buttons under the pages' left edge (closer where the screen has less room), the
  // closing ones at the right.
  row->setContentsMargins(8, 0, 16, 0);
  row->setSpacing(8);
  row->addSpacerItem(new QSpacerItem(192, 0, QSizePolicy::Preferred));
  auto button = [bar](const QString& AName, const QString& AText) {
    auto* b = Named(new TBarButton(AText, bar), AName);
    // No default button: Enter in a number box must not save or close the dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return b;
  };
  ButtonDefault = button(QStringLiteral("ButtonDefault"), QStringLiteral("Default"));
  ButtonRestore = button(QStringLiteral("ButtonRestore"), QStringLiteral("Restore"));
  ButtonOK = button(QStringLiteral("ButtonOK"), QStringLiteral("Save Setup"));
  ButtonCancel = button(QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));
  row->addWidget(ButtonDefault);
  row->addWidget(ButtonRestore);
  row->addStretch(1);
  row->addWidget(ButtonOK);
  row->addWidget(ButtonCancel);
  static_cast<QVBoxLayout*>(layout())->addWidget(bar);
  connect(ButtonDefault, &QPushButton::clicked, this, &TFrmSetup::ButtonDefaultClick);
  connect(ButtonRestore, &QPushButton::clicked, this, &TFrmSetup::ButtonRestoreClick);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSetup::TabSelect(int AIndex) {
  if (AIndex < 0 || AIndex >= PageCount) return;
  for (int i = 0; i < PageCount; ++i) Rect[i]->SetFilled(i == AIndex);
  TabControl1->setCurrentIndex(AIndex);
}

int TFrmSetup::TabIndex() const {
  return TabControl1->currentIndex();
}

void TFrmSetup::ModeShortcutChange(const QKeySequence& ASequence) {
  // One combination: the editor records up to four, the first is the shortcut.
  if (ASequence.count() > 1) {
    EdModeShortcut->setKeySequence(QKeySequence(ASequence[0]));
    return;
  }
  // Empty also when a recording starts: the one to go back to is the last one recorded.
  if (ASequence.isEmpty()) return;
  const QString refusal = ModeShortcutRefusal(ASequence[0].toCombined());
  if (refusal.isEmpty()) {
    FShortcutAccepted = ASequence;
    return;
  }
  // After the key event that recorded it: the editor is still in the middle of it.
  QMetaObject::invokeMethod(
      this,
      [this, refusal] {
        EdModeShortcut->setKeySequence(FShortcutAccepted);
        QMessageBox::warning(this, tr("Mode shortcut"), refusal);
      },
      Qt::QueuedConnection);
}
