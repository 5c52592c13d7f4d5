/*
 * Builds the modal about dialog at a fixed size, with a picture behind a title band, three text
 * rows and a button band. The constructor creates the widgets, then FormCreate fills in pictures
 * and texts. A click on the location label travels through the event filter to LbURLClick, which
 * opens the page held in FUrl and emits UrlOpened.
 */
#include "app/FrmAbout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/Services.h"

namespace {

constexpr int FormWidth = 512;
constexpr int FormHeight = 256;
constexpr int TopBand = 64;
constexpr int BottomBand = 40;

QFont Tahoma(int APointSize) {
  QFont f(QStringLiteral("Tahoma"));
  // The size is in pixels, whatever the parameter is called, so the text keeps its proportion to
  // the bands, which are laid out in pixels too.
  f.setPixelSize(APointSize);
  return f;
}

QLabel* BandLabel(QWidget* AParent, const char* AName, int ASize) {
  auto* l = new QLabel(AParent);
  l->setObjectName(QString::fromLatin1(AName));
  l->setFont(Tahoma(ASize));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

QString VersionCaption(const QString& AVersion) {
  // An empty version gets the fixed caption; 3.1 would give Ver.3.1.
  return AVersion.isEmpty() ? QStringLiteral("Ver.3.0") : QStringLiteral("Ver.") + AVersion;
}

QString ProductPageUrl(const QString& AExeDir) {
  // For a program in /usr/bin this is /usr/share/doc/ynkora-desktop/index.html. When no such file
  // exists, the path set at build time is used without a check.
  const QString installed =
      QDir::cleanPath(AExeDir + QStringLiteral("/../share/doc/ynkora-desktop/index.html"));
  const QString page =
      QFileInfo::exists(installed) ? installed : QStringLiteral(YNK_SOURCE_DOCS_PAGE);
  return QUrl::fromLocalFile(page).toString();
}

TFrmAbout::TFrmAbout(QWidget* AParent)
    : QDialog(AParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FrmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(FormWidth, FormHeight);
  setModal(true);

  // Created before the bands, so it lies beneath them and shows through their half-transparent
  // backgrounds.
  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(0, 0, FormWidth, FormHeight);
  Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* rectTop = new QWidget(this);
  rectTop->setObjectName(QStringLiteral("RectTop"));
  rectTop->setGeometry(0, 0, FormWidth, TopBand);
  rectTop->setAttribute(Qt::WA_StyledBackground);
  // The #RectTop selector keeps the background to the band itself; without it the labels inside
  // would be tinted as well.
  rectTop->setStyleSheet(QStringLiteral("#RectTop { background-color: rgba(34, 34, 34, 136); }"));
  Image1 = new QLabel(rectTop);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, TopBand, TopBand);
  LbTitle = BandLabel(rectTop, "LbTitle", 20);
  LbTitle->setGeometry(TopBand, 0, FormWidth - TopBand, TopBand);
  LbTitle->setStyleSheet(QStringLiteral("color: white;"));

  auto* rows = new QWidget(this);
  // The rows take what the two bands leave: 256 - 64 - 40 = 152 pixels of height.
  rows->setGeometry(0, TopBand, FormWidth, FormHeight - TopBand - BottomBand);
  auto* grid = new QVBoxLayout(rows);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  LbVersion = BandLabel(rows, "LbVersion", 15);
  LbProduct = BandLabel(rows, "LbProduct", 15);
  LbURL = BandLabel(rows, "LbURL", 15);
  LbURL->setStyleSheet(QStringLiteral("color: #0000FF;"));
  LbURL->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so its mouse releases are caught in eventFilter.
  LbURL->installEventFilter(this);
  for (QLabel* l : {LbVersion, LbProduct, LbURL}) grid->addWidget(l);

  auto* rectBottom = new QWidget(this);
  rectBottom->setObjectName(QStringLiteral("RectBottom"));
  rectBottom->setGeometry(0, FormHeight - BottomBand, FormWidth, BottomBand);
  rectBottom->setAttribute(Qt::WA_StyledBackground);
  rectBottom->setStyleSheet(
      QStringLiteral("#RectBottom { background-color: rgba(136, 136, 136, 136); }"));
  ButtonOK = new QPushButton(QStringLiteral("OK"), rectBottom);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setFont(Tahoma(12));
  // The left edge is at 512 - 20 - 120 = 372, and 10 pixels stay free above and below in the 40
  // pixel band.
  ButtonOK->setGeometry(FormWidth - 20 - 120, 10, 120, 20);
  ButtonOK->setDefault(true);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);

  // Comes last, because it writes to the labels created above.
  FormCreate();
}

void TFrmAbout::FormCreate() {
  Image1->setPixmap(
      QPixmap::fromImage(LoadBitmapResource(QStringLiteral("YNK3ICON64"), devicePixelRatioF())));
  Image2->setPixmap(
      QPixmap::fromImage(LoadBitmapResource(QStringLiteral("YNK3SKIN"), devicePixelRatioF())));
  LbVersion->setText(VersionCaption(VersionText()));
  LbProduct->setText(QStringLiteral("Made by the Ynkora Desktop developers"));
  // Kept whole in FUrl, since the label may show a shortened form that could not be opened.
  FUrl = ProductPageUrl(QCoreApplication::applicationDirPath());
  // The whole location, shortened in the middle when it does not fit.
  LbURL->setText(LbURL->fontMetrics().elidedText(FUrl, Qt::ElideMiddle, FormWidth - 20));
  LbURL->setToolTip(FUrl);
  LbTitle->setText(QStringLiteral("Ynkora Desktop"));
}

void TFrmAbout::LbURLClick() {
  ++FUrlOpenCount;
  OpenUrl(FUrl);
  Q_EMIT UrlOpened(FUrl);
}

bool TFrmAbout::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == LbURL && AEvent->type() == QEvent::MouseButtonRelease) {
    const auto* e = static_cast<QMouseEvent*>(AEvent);
    // Only a left release still inside the label counts, so dragging off before letting go cancels
    // the click, as on a button.
    if (e->button() == Qt::LeftButton && LbURL->rect().contains(e->position().toPoint())) {
      LbURLClick();
      return true;
    }
  }
  return QDialog::eventFilter(AWatched, AEvent);
}
