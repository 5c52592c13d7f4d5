#include "settings/IniFile.h"

#include <QLocale>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const char* AText, qsizetype ALen, const QByteArray& AName) {
  if (ALen != AName.size()) return false;
  for (qsizetype i = 0; i < ALen; ++i)
    if (AsciiLower(AText[i]) != AsciiLower(AName[i])) return false;
  return true;
}

QByteArray NameBytes(const QString& AName) {
  return AName.trimmed().toUtf8();
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

TIniFile::TIniFile(QByteArray AData) : FData(std::move(AData)) {
  Parse();
}

void TIniFile::Parse() {
  FSections.clear();
  FSections.emplace_back();  // keys above the first header
  const char* d = FData.constData();
  const qsizetype n = FData.size();
  qsizetype pos = 0;
  if (n >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0) pos = 3;
  while (pos < n) {
    const void* nl = std::memchr(d + pos, '\n', static_cast<size_t>(n - pos));
    const qsizetype contentEnd = nl != nullptr ? static_cast<const char*>(nl) - d : n;
    const qsizetype lineEnd = nl != nullptr ? contentEnd + 1 : n;
    qsizetype s = pos;
    qsizetype e = contentEnd;
    while (s < e && IsBlank(d[s])) ++s;
    while (e > s && IsBlank(d[e - 1])) --e;
    pos = lineEnd;
    if (s == e || d[s] == ';' || d[s] == '#') continue;
    if (d[s] == '[') {
      const void* close = std::memchr(d + s + 1, ']', static_cast<size_t>(e - s - 1));
      if (close == nullptr) continue;  // a broken header is kept as text and ignored
      qsizetype ns = s + 1;
      qsizetype ne = static_cast<const char*>(close) - d;
      while (ns < ne && IsBlank(d[ns])) ++ns;
      while (ne > ns && IsBlank(d[ne - 1])) --ne;
      TSection sec;
      sec.NameStart = ns;
      sec.NameLen = ne - ns;
      sec.HeaderEnd = lineEnd;
      FSections.push_back(std::move(sec));
      continue;
    }
    const void* eq = std::memchr(d + s, '=', static_cast<size_t>(e - s));
    if (eq == nullptr) continue;
    const qsizetype eqPos = static_cast<const char*>(eq) - d;
    qsizetype ke = eqPos;
    while (ke > s && IsBlank(d[ke - 1])) --ke;
    if (ke == s) continue;  // no name
    qsizetype vs = eqPos + 1;
    while (vs < e && IsBlank(d[vs])) ++vs;
    FSections.back().Keys.push_back(TKey{s, ke - s, vs, e - vs, lineEnd});
  }
  FCrLf = false;
  if (const void* nl = std::memchr(d, '\n', static_cast<size_t>(n)); nl != nullptr)
    FCrLf = nl != d && static_cast<const char*>(nl)[-1] == '\r';
}

const TIniFile::TSection* TIniFile::FindSection(const QByteArray& AName) const {
  for (size_t i = 1; i < FSections.size(); ++i) {
    const TSection& s = FSections[i];
    if (SameName(FData.constData() + s.NameStart, s.NameLen, AName)) return &s;
  }
  return nullptr;
}

const TIniFile::TKey* TIniFile::FindKey(const TSection& ASection, const QByteArray& AName) const {
  for (const TKey& k : ASection.Keys)
    if (SameName(FData.constData() + k.NameStart, k.NameLen, AName)) return &k;
  return nullptr;
}

QByteArray TIniFile::LineBreak() const {
  return FCrLf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

std::optional<QString> TIniFile::Value(const QString& ASection, const QString& AKey) const {
  const TSection* sec = FindSection(NameBytes(ASection));
  if (sec == nullptr) return std::nullopt;
  const TKey* key = FindKey(*sec, NameBytes(AKey));
  if (key == nullptr) return std::nullopt;
  const char* v = FData.constData() + key->ValueStart;
  qsizetype len = key->ValueLen;
  if (len >= 2 && (v[0] == '"' || v[0] == '\'') && v[len - 1] == v[0]) {
    ++v;
    len -= 2;
  }
  return QString::fromUtf8(v, len);
}

bool TIniFile::ValueExists(const QString& ASection, const QString& AKey) const {
  return Value(ASection, AKey).has_value();
}

QString TIniFile::ReadString(const QString& ASection, const QString& AKey,
                             const QString& ADefault) const {
  return Value(ASection, AKey).value_or(ADefault);
}

int32_t TIniFile::ReadInteger(const QString& ASection, const QString& AKey,
                              int32_t ADefault) const {
  const std::optional<QString> v = Value(ASection, AKey);
  if (!v) return ADefault;
  return ParseInteger(*v).value_or(ADefault);
}

bool TIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const {
  return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

float TIniFile::ReadFloat(const QString& ASection, const QString& AKey, float ADefault) const {
  const std::optional<QString> v = Value(ASection, AKey);
  if (!v) return ADefault;
  return ParseFloat(*v).value_or(ADefault);
}

void TIniFile::InsertLine(qsizetype APos, const QByteArray& ALine) {
  QByteArray text;
  // The last line of a file may lack its line break.
  if (APos > 0 && FData[APos - 1] != '\n') text += LineBreak();
  text += ALine;
  text += LineBreak();
  FData.insert(APos, text);
}

void TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue) {
  QString value = AValue;
  value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QByteArray sectionName = NameBytes(ASection);
  const QByteArray keyName = NameBytes(AKey);
  const QByteArray valueBytes = value.toUtf8();

  if (const TSection* sec = FindSection(sectionName); sec != nullptr) {
    if (const TKey* key = FindKey(*sec, keyName); key != nullptr) {
      FData.replace(key->ValueStart, key->ValueLen, valueBytes);
    } else {
      const qsizetype at = sec->Keys.empty() ? sec->HeaderEnd : sec->Keys.back().LineEnd;
      InsertLine(at, keyName + '=' + valueBytes);
    }
  } else {
    if (!FData.isEmpty()) {
      if (!FData.endsWith('\n')) FData += LineBreak();
      FData += LineBreak();  // a blank line between sections
    }
    InsertLine(FData.size(), '[' + sectionName + ']');
    InsertLine(FData.size(), keyName + '=' + valueBytes);
  }
  // Offsets after the edit have moved; the files are small, so parse again.
  Parse();
}

void TIniFile::WriteInteger(const QString& ASection, const QString& AKey, int32_t AValue) {
  WriteString(ASection, AKey, QString::number(AValue));
}

void TIniFile::WriteBool(const QString& ASection, const QString& AKey, bool AValue) {
  WriteString(ASection, AKey, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& ASection, const QString& AKey, float AValue) {
  WriteString(ASection, AKey, FormatFloat(AValue));
}

std::optional<int32_t> TIniFile::ParseInteger(const QString& AText) {
  const qsizetype n = AText.size();
  qsizetype i = 0;
  bool negative = false;
  if (i < n && (AText[i] == QLatin1Char('-') || AText[i] == QLatin1Char('+'))) {
    negative = AText[i] == QLatin1Char('-');
    ++i;
  }
  bool hex = false;
  if (i < n && AText[i] == QLatin1Char('$')) {
    hex = true;
    ++i;
  } else if (n > 2 && i + 1 < n && AText[i] == QLatin1Char('0') &&
             (AText[i + 1] == QLatin1Char('x') || AText[i + 1] == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  if (i >= n) return std::nullopt;

  int64_t value = 0;
  if (hex) {
    // Up to 32 bits; values above $7FFFFFFF wrap to negative numbers, as the file's colours do.
    uint64_t u = 0;
    for (; i < n; ++i) {
      const int digit = HexDigit(AText[i]);
      if (digit < 0) return std::nullopt;
      u = u * 16 + static_cast<uint64_t>(digit);
      if (u > 0xFFFFFFFFu) return std::nullopt;
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(u));
  } else {
    for (; i < n; ++i) {
      const char16_t c = AText[i].unicode();
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
      if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<float> TIniFile::ParseFloat(const QString& AText) {
  if (AText.trimmed().isEmpty()) return std::nullopt;
  // Group separators would turn "22.500" into 22500 under a decimal comma.
  QLocale locale;
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double v = locale.toDouble(AText, &ok);
  // Infinity, NaN and values beyond float's range would escape every later clamp.
  if (!ok || !std::isfinite(v) || std::fabs(v) > double{FLT_MAX}) return std::nullopt;
  return static_cast<float>(v);
}

QString TIniFile::FormatFloat(float AValue) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(static_cast<double>(AValue), 'g', 15);
}
