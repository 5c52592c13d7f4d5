// Building the setup dialog: the left column, the six pages and the bottom bar. Positions
// and sizes are fixed: the dialog has one size and no layout that would move them.
#include "setup/FrmSetup.h"

#include <QFont>
#include <QPainter>
#include <QPalette>

#include "platform/Services.h"

namespace {

constexpr int FormWidth = 1000;
constexpr int FormHeight = 600;
constexpr int ColumnWidth = 193;
constexpr int BottomHeight = 50;
constexpr int PageWidth = FormWidth - ColumnWidth;
constexpr int PageHeight = FormHeight - BottomHeight;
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
                 const QRect& AGeometry, Qt::Alignment AAlign = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* lb = Named(new QLabel(AText, AParent), AName);
  lb->setFont(TextFont(APixelSize));
  lb->setAlignment(AAlign);
  lb->setGeometry(AGeometry);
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
  setFixedSize(FormWidth, FormHeight);
  setFont(TextFont(12));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(FormFill));
  setPalette(pal);
  setAutoFillBackground(true);

  // Left column.
  auto* column = Named(new QWidget(this), QStringLiteral("RectBackground"));
  column->setGeometry(0, 0, ColumnWidth, PageHeight);
  column->setAutoFillBackground(true);
  LbTitle = NewLabel(column, QStringLiteral("LbTitle"), QStringLiteral("Setup"), 36,
                     QRect(0, 0, ColumnWidth, 100), Qt::AlignCenter);
  {
    QPalette lp = LbTitle->palette();
    lp.setColor(QPalette::WindowText, QColor(0xFF444444u));
    LbTitle->setPalette(lp);
  }
  const QStringList captions{QStringLiteral("Pen Color"),  QStringLiteral("Pen Thickness"),
                             QStringLiteral("Pen Kind"),   QStringLiteral("Stocked Pens"),
                             QStringLiteral("Whiteboard"), QStringLiteral("Detailed")};
  for (int i = 0; i < PageCount; ++i) {
    auto* r = Named(new TPageSelector(i, captions[i], column), QStringLiteral("Rect%1").arg(i));
    r->setFont(TextFont(18));
    r->setIndent(20);
    r->setGeometry(0, 100 + i * 50, ColumnWidth, 50);
    connect(r, &TPageSelector::Clicked, this, &TFrmSetup::TabSelect);
    Rect[i] = r;
  }

  TabControl1 = Named(new QStackedWidget(this), QStringLiteral("TabControl1"));
  TabControl1->setGeometry(ColumnWidth, 0, PageWidth, PageHeight);
  CreatePenColorPage();
  CreatePenWidthPage();
  CreatePenKindPage();
  CreateStockedPenPage();
  CreateWhiteboardPage();
  CreateDetailedPage();
  CreateBottomBar();

  TabSelect(0);
}

QWidget* TFrmSetup::NewPage(const QString& AHeader) {
  auto* page = Named(new QWidget, QStringLiteral("TabItem%1").arg(TabControl1->count() + 1));
  NewLabel(page, QStringLiteral("LbHeader%1").arg(TabControl1->count()), AHeader, 20,
           QRect(30, 8, PageWidth - 60, 40));
  TabControl1->addWidget(page);
  return page;
}

void TFrmSetup::CreatePenColorPage() {
  QWidget* page = NewPage(QStringLiteral("Pen Colors Popup"));
  // Eight 100-wide cells, centred in the page.
  const int x0 = (PageWidth - ColorCount * 100) / 2;
  for (int i = 0; i < ColorCount; ++i) {
    auto* cb = Named(new TColorBox(page), QStringLiteral("CbColor%1").arg(i));
    cb->setGeometry(x0 + i * 100 + 5, 70, 90, 65);
    CbColor[i] = cb;
  }
}

void TFrmSetup::CreatePenWidthPage() {
  QWidget* page = NewPage(QStringLiteral("Pen Thickness Popup"));
  const int x0 = 25;
  for (int i = 0; i < ColorCount; ++i) {
    auto* img = Named(new TPictureBox(80, 80, page), QStringLiteral("CTImage%1").arg(i));
    img->move(x0 + i * 90 + 5, 70);
    CTImage[i] = img;
    QSpinBox* tb = NewTrackEdit(page, QStringLiteral("CTBar%1").arg(i), 1, 60);
    tb->setGeometry(x0 + i * 90 + 5, 160, 80, 32);
    connect(tb, &QSpinBox::valueChanged, this, [this, i](int) { CTBarXChange(i); });
    CTBar[i] = tb;
  }
}

void TFrmSetup::CreatePenKindPage() {
  QWidget* page = NewPage(QStringLiteral("Pen Kind Popup"));
  // A box for every column with a switch, in column order, named after its column.
  int slot = 0;
  for (int i = 0; i < ShowKindCount; ++i) {
    const TPopupSwitch kind = KindPopupSwitch(i);
    if (kind == TPopupSwitch::Always) continue;
    // The kind's icon on a 60-by-60 square of the popup's button colour.
    const QImage icon =
        LoadBitmapResource(Text(KindTraits(KindPopupTable[0][static_cast<size_t>(i)]).Picture));
    QPixmap square(60, 60);
    square.fill(QColor::fromRgba(KindSquareColor));
    {
      QPainter p(&square);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      const QSize sz = icon.size().scaled(60, 60, Qt::KeepAspectRatio).boundedTo(icon.size());
      p.drawImage(QRect(QPoint((60 - sz.width()) / 2, (60 - sz.height()) / 2), sz), icon);
    }
    const QString caption = KindColumnName(i);
    auto* ck = Named(new QCheckBox(page), QStringLiteral("CKBox%1").arg(i));
    ck->setIcon(QIcon(square));
    ck->setIconSize(QSize(60, 60));
    ck->setToolTip(caption);
    ck->setCursor(Qt::PointingHandCursor);
    ck->setGeometry(30 + slot * 110, 70, 90, 60);
    CKBox[static_cast<size_t>(i)] = ck;
    // The kind's name under its box: the icons alone are small for a first-time reader.
    QLabel* name = NewLabel(page, QStringLiteral("LbCK%1").arg(i), caption, 12,
                            QRect(30 + slot * 110 - 1, 134, 100, 20), Qt::AlignCenter);
    // A hidden column (the order kind) cannot be switched here; a value from the file is kept.
    if (kind == TPopupSwitch::Hidden) {
      name->hide();
      ck->hide();
    }
    ++slot;
  }
}

void TFrmSetup::CreateStockedPenPage() {
  QWidget* page = NewPage(QStringLiteral("Stocked Pens"));
  const QStringList kinds = KindListItems();
  const int x0 = (PageWidth - 5 * 160) / 2;
  for (int i = 0; i < StockedPenCount; ++i) {
    auto* panel = Named(new QWidget(page), QStringLiteral("LayoutSP%1").arg(i));
    panel->setGeometry(x0 + (i % 5) * 160 + 10, 52 + (i / 5) * 230 + 10, 140, 210);
    // The number key that selects the pen: 1..9, then 0.
    NewLabel(panel, QStringLiteral("LbSP%1").arg(i), QString::number((i + 1) % 10), 20,
             QRect(0, 0, 140, 30), Qt::AlignCenter);
    auto* img = Named(new TPictureBox(140, 40, panel), QStringLiteral("ImageSP%1").arg(i));
    img->move(0, 32);
    SPImage[i] = img;

    int y = 78;
    auto* clr = Named(new TColorBox(panel), QStringLiteral("ComboColorBoxSP%1").arg(i));
    clr->setGeometry(0, y, 140, ControlHeight);
    clr->setToolTip(QStringLiteral("Color"));
    y += ControlHeight + 4;
    QSpinBox* wd = NewTrackEdit(panel, QStringLiteral("ComboTrackBarSP%1").arg(i), StockWidthMin,
                                StockWidthMax);
    wd->setGeometry(0, y, 140, ControlHeight);
    wd->setToolTip(QStringLiteral("Thickness"));
    y += ControlHeight + 4;
    auto* dash = Named(new QComboBox(panel), QStringLiteral("ComboBoxSP%1").arg(i));
    dash->addItems(DashListItems);
    dash->setGeometry(0, y, 140, ControlHeight);
    dash->setToolTip(QStringLiteral("Line style"));
    y += ControlHeight + 4;
    auto* kind = Named(new QComboBox(panel), QStringLiteral("SPKndBxSP%1").arg(i));
    kind->addItems(kinds);
    kind->setMaxVisibleItems(kinds.size());
    kind->setGeometry(0, y, 140, ControlHeight);
    kind->setToolTip(QStringLiteral("Kind"));

    // The panels are narrow: a smaller face lets "Double Arrow Brush" fit its list.
    for (QWidget* w :
         {static_cast<QWidget*>(wd), static_cast<QWidget*>(dash), static_cast<QWidget*>(kind)})
      w->setFont(TextFont(11));

    SPClrBx[i] = clr;
    SPTrkBr[i] = wd;
    SPCmbBx[i] = dash;
    SPKndBx[i] = kind;
    connect(clr, &TColorBox::Changed, this, [this, i] { SPXChange(i); });
    connect(wd, &QSpinBox::valueChanged, this, [this, i](int) { SPXChange(i); });
    connect(dash, &QComboBox::currentIndexChanged, this, [this, i](int) { SPXChange(i); });
    connect(kind, &QComboBox::currentIndexChanged, this, [this, i](int) { SPXChange(i); });
  }
}

void TFrmSetup::CreateWhiteboardPage() {
  QWidget* page = NewPage(QStringLiteral("Color and Line of Whiteboard"));
  const QStringList captions{QStringLiteral("Background Color"), QStringLiteral("Line Color"),
                             QStringLiteral("Horizontal Interval"),
                             QStringLiteral("Vertical Interval")};
  const int x0 = 15;
  const int cell = 777 / 4;
  for (int k = 0; k < 4; ++k)
    NewLabel(page, QStringLiteral("LbWB%1").arg(k), captions[k], 15,
             QRect(x0 + k * cell, 56, cell - 10, 22));
  CbClrWB0 = Named(new TColorBox(page), QStringLiteral("CbClrWB0"));
  CbClrWB1 = Named(new TColorBox(page), QStringLiteral("CbClrWB1"));
  CbTbWB0 = NewTrackEdit(page, QStringLiteral("CbTbWB0"), 0, 100);
  CbTbWB1 = NewTrackEdit(page, QStringLiteral("CbTbWB1"), 0, 100);
  CbClrWB0->setGeometry(x0, 82, cell - 30, 32);
  CbClrWB1->setGeometry(x0 + cell, 82, cell - 30, 32);
  CbTbWB0->setGeometry(x0 + 2 * cell, 82, 100, 32);
  CbTbWB1->setGeometry(x0 + 3 * cell, 82, 100, 32);
  WBImage = Named(new TPictureBox(777, 369, page), QStringLiteral("WBImage"));
  WBImage->move(x0, 128);
  connect(CbClrWB0, &TColorBox::Changed, this, &TFrmSetup::WBXChange);
  connect(CbClrWB1, &TColorBox::Changed, this, &TFrmSetup::WBXChange);
  connect(CbTbWB0, &QSpinBox::valueChanged, this, &TFrmSetup::WBXChange);
  connect(CbTbWB1, &QSpinBox::valueChanged, this, &TFrmSetup::WBXChange);
}

void TFrmSetup::CreateDetailedPage() {
  QWidget* page = NewPage(QStringLiteral("Detailed"));
  const QStringList captions{QStringLiteral("Size of Eraser"),
                             QStringLiteral("Pen Smoothing"),
                             QStringLiteral("Laser Pointer Color"),
                             QStringLiteral("Monitor to Capture"),
                             QStringLiteral("Mode Key"),
                             QStringLiteral("Toolbar Position"),
                             QStringLiteral("Toobar Margin"),
                             QStringLiteral("Show Pen Mode")};
  auto rowTop = [](int ARow) { return 62 + ARow * 56; };
  for (int k = 0; k < captions.size(); ++k) {
    QLabel* lb = NewLabel(page, QStringLiteral("LbDetail%1").arg(k), captions[k], 15,
                          QRect(24, rowTop(k), 196, 32));
    if (k == 0) LbEraserWidth = Named(lb, QStringLiteral("LbEraserWidth"));
  }
  TbEraserWidth = Named(new TTrackBar(1.0, 100.0, page), QStringLiteral("TbEraserWidth"));
  TbEraserWidth->setGeometry(224, rowTop(0), 320, 32);
  SwPenSmoothing = NewSwitch(page, QStringLiteral("SwPenSmoothing"));
  SwPenSmoothing->setGeometry(224, rowTop(1), 60, 32);
  CbStockPointerColor = Named(new TColorBox(page), QStringLiteral("CbStockPointerColor"));
  CbStockPointerColor->setGeometry(224, rowTop(2), 160, 32);

  CbCrMonitor = Named(new QComboBox(page), QStringLiteral("CbCrMonitor"));
  MonitorListFill();
  CbCrMonitor->setGeometry(224, rowTop(3), 160, 32);

  CbYnkModeKey = Named(new QComboBox(page), QStringLiteral("CbYnkModeKey"));
  for (const char* c : ModeKeyCaptions) CbYnkModeKey->addItem(QString::fromLatin1(c));
  CbYnkModeKey->setMaxVisibleItems(ModeKeyCount);
  CbYnkModeKey->setGeometry(224, rowTop(4), 160, 32);
  // Beside the list: any key combination, held by this program alone (it takes precedence).
  EdModeShortcut = Named(new QKeySequenceEdit(page), QStringLiteral("EdModeShortcut"));
  // One combination: the editor records up to four, the first is the shortcut.
  connect(EdModeShortcut, &QKeySequenceEdit::keySequenceChanged, this,
          [this](const QKeySequence& ASequence) {
            if (ASequence.count() > 1) EdModeShortcut->setKeySequence(QKeySequence(ASequence[0]));
          });
  EdModeShortcut->setClearButtonEnabled(true);
  EdModeShortcut->setToolTip(
      tr("A shortcut that switches modes from any program; only this program receives it. "
         "When set, the mode key above is not used."));
  EdModeShortcut->setGeometry(392, rowTop(4), 176, 32);

  CbMenuPos = Named(new QComboBox(page), QStringLiteral("CbMenuPos"));
  CbMenuPos->addItems({QStringLiteral("Left Top"), QStringLiteral("Right Top"),
                       QStringLiteral("Left Bottom"), QStringLiteral("Right Bottom")});
  CbMenuPos->setGeometry(224, rowTop(5), 160, 32);

  SwToolbarMargin = NewSwitch(page, QStringLiteral("SwToolbarMargin"));
  SwToolbarMargin->setGeometry(224, rowTop(6), 60, 32);
  SwRecRect = NewSwitch(page, QStringLiteral("SwRecRect"));
  SwRecRect->setGeometry(224, rowTop(7), 60, 32);

  connect(TbEraserWidth, &TTrackBar::Changed, this, &TFrmSetup::TbEraserWidthChange);
}

void TFrmSetup::CreateBottomBar() {
  auto* bar = Named(new QWidget(this), QStringLiteral("LayoutBT"));
  bar->setGeometry(0, PageHeight, FormWidth, BottomHeight);
  auto button = [bar](const QString& AName, const QString& AText, int AX) {
    auto* b = Named(new QPushButton(AText, bar), AName);
    // No default button: Enter in a number box must not save or close the dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setGeometry(AX, (BottomHeight - 22) / 2, 120, 22);
    return b;
  };
  ButtonDefault = button(QStringLiteral("ButtonDefault"), QStringLiteral("Default"), 208);
  ButtonRestore = button(QStringLiteral("ButtonRestore"), QStringLiteral("Restore"), 336);
  ButtonOK = button(QStringLiteral("ButtonOK"), QStringLiteral("Save Setup"), 736);
  ButtonCancel = button(QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"), 864);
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
