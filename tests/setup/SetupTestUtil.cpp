/*
 * Isolates each setup dialog test in its own settings folder and turns the saved file and the
 * dialog pages into plain text for comparison. SetUp points XDG_CONFIG_HOME at the fixture's
 * temporary folder before the test body runs, and TearDown puts the old environment back. The file
 * readers ask SetupFileName for the path on each call, while PageState reads the controls directly
 * and changes none of them.
 */
#include "SetupTestUtil.h"

#include <QCryptographicHash>
#include <QFile>

#include "platform/Monitors.h"
#include "settings/Settings.h"

void SetupTest::SetUp() {
  ASSERT_TRUE(FDir.isValid());
  // qgetenv gives an empty array for an unset variable and for an empty one, so this flag tells
  // TearDown whether to restore or to unset.
  FHadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  FOldXdg = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.path()));
  // An earlier test in the same process may have filled the monitor list already, so it is
  // enumerated only while empty.
  if (MonitorRects().empty()) MonitorsEnum();
}

void SetupTest::TearDown() {
  if (FHadXdg)
    qputenv("XDG_CONFIG_HOME", FOldXdg);
  else
    qunsetenv("XDG_CONFIG_HOME");
}

std::unique_ptr<TFrmSetup> SetupTest::NewDialog() {
  return std::make_unique<TFrmSetup>();
}

bool SetupTest::IniExists() const {
  return QFile::exists(SetupFileName());
}

QString SetupTest::IniValue(const QString& ASection, const QString& AKey) const {
  QFile f(SetupFileName());
  // An unreadable file gives the same empty result as a missing key; IniExists tells whether there
  // is a file.
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QString section;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (QString line : lines) {
    line = line.trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const int eq = line.indexOf(QLatin1Char('='));
    // Skips lines without '=' and lines with nothing before it. The first '=' splits the line, so
    // a value may itself contain one.
    if (eq <= 0) continue;
    if (section.compare(ASection, Qt::CaseInsensitive) == 0 &&
        line.left(eq).trimmed().compare(AKey, Qt::CaseInsensitive) == 0)
      return line.mid(eq + 1).trimmed();
  }
  return {};
}

namespace {

QString Hex(uint32_t AColor) {
  return QString::number(AColor, 16).toUpper();
}

QString Digest(const QImage& AImage) {
  // Hashes the raw pixel bytes only; the size and format of the image do not enter the digest.
  const QByteArray bits(reinterpret_cast<const char*>(AImage.constBits()),
                        static_cast<qsizetype>(AImage.sizeInBytes()));
  return QString::fromLatin1(QCryptographicHash::hash(bits, QCryptographicHash::Md5).toHex());
}

QString OnOff(bool AValue) {
  return AValue ? QStringLiteral("on") : QStringLiteral("off");
}

}  // namespace

QStringList PageState(const TFrmSetup& ADlg, int APage) {
  QStringList s;
  switch (APage) {
    case 0:
      for (TColorBox* cb : ADlg.CbColor) s << Hex(cb->Color());
      break;
    case 1:
      for (int i = 0; i < TFrmSetup::ColorCount; ++i)
        s << QString::number(ADlg.CTBar[i]->value()) << Digest(ADlg.CTImage[i]->Bitmap());
      break;
    case 2:
      // Null slots add nothing, so a position in the result can be lower than the index of its
      // box.
      for (QCheckBox* box : ADlg.CKBox)
        if (box != nullptr) s << OnOff(box->isChecked());
      break;
    case 3:
      for (int i = 0; i < StockedPenCount; ++i)
        s << QString::number(ADlg.SPKndBx[i]->currentIndex()) << Hex(ADlg.SPClrBx[i]->Color())
          << QString::number(ADlg.SPTrkBr[i]->value())
          << QString::number(ADlg.SPCmbBx[i]->currentIndex()) << OnOff(ADlg.SPClrBx[i]->isEnabled())
          << OnOff(ADlg.SPTrkBr[i]->isEnabled()) << OnOff(ADlg.SPCmbBx[i]->isEnabled())
          << Digest(ADlg.SPImage[i]->Bitmap());
      break;
    case 4:
      s << Hex(ADlg.CbClrWB0->Color()) << Hex(ADlg.CbClrWB1->Color())
        << QString::number(ADlg.CbTbWB0->value()) << QString::number(ADlg.CbTbWB1->value())
        << Digest(ADlg.WBImage->Bitmap());
      break;
    case 5:
      s << QString::number(ADlg.TbEraserWidth->Value()) << ADlg.LbEraserWidth->text()
        << OnOff(ADlg.SwPenSmoothing->isChecked()) << Hex(ADlg.CbStockPointerColor->Color())
        << QString::number(ADlg.CbCrMonitor->currentIndex())
        << QString::number(ADlg.CbYnkModeKey->currentIndex())
        << QString::number(ADlg.CbMenuPos->currentIndex())
        << OnOff(ADlg.SwToolbarMargin->isChecked()) << OnOff(ADlg.SwRecRect->isChecked());
      break;
    // An unknown page number gives an empty list.
    default:
      break;
  }
  return s;
}
