/*
 * Keeps the text of an INI file as one byte array and edits it in place, so comments, blank lines
 * and foreign keys survive a write. The constructor ends the last line and runs Parse, which
 * records byte offsets of names and values instead of copies. Lookups go through FindSection and
 * FindKey to those offsets; WriteString changes the bytes and has Shift correct the offsets behind
 * the edit. The typed readers and writers rest on Value and WriteString, with ParseInteger,
 * ParseFloat and FormatFloat converting the text.
 */
#include "settings/IniFile.h"

#include <QLocale>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// '\r' counts as blank, so the trimming in Parse also drops the first half of a CRLF ending. '\n'
// is left out because lines are split at it beforehand.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match without regard to ASCII case only: the bytes of a UTF-8 character such as "É" must
// be identical.
bool SameName(const char* AText, qsizetype ALen, const QByteArray& AName) {
  if (ALen != AName.size()) return false;
  for (qsizetype i = 0; i < ALen; ++i)
    if (AsciiLower(AText[i]) != AsciiLower(AName[i])) return false;
  return true;
}

// Trimmed because Parse trims the names it records; a name with outer blanks would otherwise never
// match its own entry.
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
  const char* d = FData.constData();
  // The first line decides the ending used for added lines; existing lines keep theirs. The test
  // against d avoids reading before the buffer when the text starts with '\n'.
  if (const void* nl = std::memchr(d, '\n', static_cast<size_t>(FData.size())); nl != nullptr)
    FCrLf = nl != d && static_cast<const char*>(nl)[-1] == '\r';
  // With every line ended, a line inserted after any other needs no care.
  if (!FData.isEmpty() && !FData.endsWith('\n')) FData += LineBreak();
  Parse();
}

void TIniFile::Parse() {
  FSections.clear();
  // This nameless entry means FSections.back() exists before any header has been met.
  FSections.emplace_back();  // keys above the first header
  const char* d = FData.constData();
  const qsizetype n = FData.size();
  qsizetype pos = 0;
  // A UTF-8 byte order mark is skipped, as it would otherwise become part of the first name or
  // hide the first '['.
  if (n >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0) pos = 3;
  while (pos < n) {
    const void* nl = std::memchr(d + pos, '\n', static_cast<size_t>(n - pos));
    const qsizetype contentEnd = nl != nullptr ? static_cast<const char*>(nl) - d : n;
    // The end of a line lies behind its '\n', which makes it the right place to insert a following
    // line.
    const qsizetype lineEnd = nl != nullptr ? contentEnd + 1 : n;
    qsizetype s = pos;
    qsizetype e = contentEnd;
    while (s < e && IsBlank(d[s])) ++s;
    while (e > s && IsBlank(d[e - 1])) --e;
    pos = lineEnd;
    if (s == e || d[s] == ';' || d[s] == '#') continue;
    if (d[s] == '[') {
      // The first ']' closes the name, and text after it on the line is ignored. The search length
      // cannot go negative, since s < e here.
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
    // Only the first '=' separates, so "a=b=c" gives the key "a" with the value "b=c". A ';'
    // behind the value is part of it, not a comment.
    const void* eq = std::memchr(d + s, '=', static_cast<size_t>(e - s));
    if (eq == nullptr) continue;
    const qsizetype eqPos = static_cast<const char*>(eq) - d;
    qsizetype ke = eqPos;
    while (ke > s && IsBlank(d[ke - 1])) --ke;
    if (ke == s) continue;  // no name
    qsizetype vs = eqPos + 1;
    while (vs < e && IsBlank(d[vs])) ++vs;
    // For "Width = 5\r\n" at offset 0 this records the name at 0 with length 5, the value at 8
    // with length 1, and the line end at 11.
    FSections.back().Keys.push_back(TKey{s, ke - s, vs, e - vs, lineEnd});
  }
}

// Starts at 1 to pass over the nameless block, so keys above the first header are kept but cannot
// be looked up. Of two sections with one name the first is used.
qsizetype TIniFile::FindSection(const QByteArray& AName) const {
  for (size_t i = 1; i < FSections.size(); ++i) {
    const TSection& s = FSections[i];
    if (SameName(FData.constData() + s.NameStart, s.NameLen, AName))
      return static_cast<qsizetype>(i);
  }
  return -1;
}

qsizetype TIniFile::FindKey(const TSection& ASection, const QByteArray& AName) const {
  for (size_t i = 0; i < ASection.Keys.size(); ++i) {
    const TKey& k = ASection.Keys[i];
    if (SameName(FData.constData() + k.NameStart, k.NameLen, AName))
      return static_cast<qsizetype>(i);
  }
  return -1;
}

// Moves the offsets at or behind APos by ADelta. Starts move when equal to APos, as what began
// there is pushed back; ends move only when greater, because a line that ends exactly where
// another is inserted keeps its end.
void TIniFile::Shift(qsizetype APos, qsizetype ADelta) {
  for (TSection& s : FSections) {
    if (s.NameStart >= APos) s.NameStart += ADelta;
    if (s.HeaderEnd > APos) s.HeaderEnd += ADelta;
    for (TKey& k : s.Keys) {
      if (k.NameStart >= APos) k.NameStart += ADelta;
      if (k.ValueStart >= APos) k.ValueStart += ADelta;
      if (k.LineEnd > APos) k.LineEnd += ADelta;
    }
  }
}

QByteArray TIniFile::LineBreak() const {
  return FCrLf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// Gives nullopt only when the section or key is absent; a key with nothing behind '=' gives an
// empty string, so ReadString then returns that and not its default.
std::optional<QString> TIniFile::Value(const QString& ASection, const QString& AKey) const {
  const qsizetype sec = FindSection(NameBytes(ASection));
  if (sec < 0) return std::nullopt;
  const TSection& section = FSections[static_cast<size_t>(sec)];
  const qsizetype key = FindKey(section, NameBytes(AKey));
  if (key < 0) return std::nullopt;
  const TKey& k = section.Keys[static_cast<size_t>(key)];
  const char* v = FData.constData() + k.ValueStart;
  qsizetype len = k.ValueLen;
  // One pair of equal quotes is removed, which lets a value keep outer blanks. The length test
  // keeps a lone quote from counting as both ends.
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
  // Text that is present but not a number gives the default as well, just as a missing key does.
  return ParseInteger(*v).value_or(ADefault);
}

// Works on numbers: any non-zero integer is true, while a word such as "true" does not parse and
// gives the default.
bool TIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const {
  return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

float TIniFile::ReadFloat(const QString& ASection, const QString& AKey, float ADefault) const {
  const std::optional<QString> v = Value(ASection, AKey);
  if (!v) return ADefault;
  return ParseFloat(*v).value_or(ADefault);
}

void TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue) {
  QString value = AValue;
  // A line break inside the value would end its line early and turn the rest into a separate line
  // of the file.
  value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QByteArray sectionName = NameBytes(ASection);
  const QByteArray keyName = NameBytes(AKey);
  // Stored as it will be read: blanks around a value are trimmed by the reader, and an edited
  // object must read as a fresh parse of its text does.
  QByteArray valueBytes = value.toUtf8();
  qsizetype vs = 0;
  qsizetype ve = valueBytes.size();
  while (vs < ve && IsBlank(valueBytes[vs])) ++vs;
  while (ve > vs && IsBlank(valueBytes[ve - 1])) --ve;
  valueBytes = valueBytes.mid(vs, ve - vs);
  // Offsets behind an edit are shifted rather than parsed again: a save writes every key,
  // and a large file would otherwise be parsed once per key.
  if (const qsizetype secIndex = FindSection(sectionName); secIndex >= 0) {
    TSection& sec = FSections[static_cast<size_t>(secIndex)];
    if (const qsizetype keyIndex = FindKey(sec, keyName); keyIndex >= 0) {
      TKey& key = sec.Keys[static_cast<size_t>(keyIndex)];
      const qsizetype start = key.ValueStart;
      const qsizetype oldLen = key.ValueLen;
      FData.replace(start, oldLen, valueBytes);
      // The key's own LineEnd lies behind the old value, as each line ends in '\n', so this call
      // corrects it too.
      Shift(start + oldLen, valueBytes.size() - oldLen);
      key.ValueStart = start;  // an empty value started where the edit ended
      key.ValueLen = valueBytes.size();
      return;
    }
    // Directly behind the last key, not at the end of the section, so blank lines and comments in
    // front of the next header stay there.
    const qsizetype at = sec.Keys.empty() ? sec.HeaderEnd : sec.Keys.back().LineEnd;
    const QByteArray line = keyName + '=' + valueBytes + LineBreak();
    FData.insert(at, line);
    Shift(at, line.size());
    // Added after Shift, which would otherwise move the new offsets as well. For "Width=5\n"
    // inserted at 40 they are 40, 5, 46, 1 and 48.
    sec.Keys.push_back(
        TKey{at, keyName.size(), at + keyName.size() + 1, valueBytes.size(), at + line.size()});
    return;
  }
  if (!FData.isEmpty()) FData += LineBreak();  // a blank line between sections
  TSection added;
  // One past the end of the text, to step over the '[' appended below.
  added.NameStart = FData.size() + 1;
  added.NameLen = sectionName.size();
  FData += '[' + sectionName + ']' + LineBreak();
  added.HeaderEnd = FData.size();
  const qsizetype at = FData.size();
  FData += keyName + '=' + valueBytes + LineBreak();
  added.Keys.push_back(
      TKey{at, keyName.size(), at + keyName.size() + 1, valueBytes.size(), FData.size()});
  FSections.push_back(std::move(added));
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
    // A sign may stand before the prefix: "-$10" gives -16.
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
      // Checking after each digit keeps u far from overflow however long the text is, and leading
      // zeros do no harm.
      u = u * 16 + static_cast<uint64_t>(digit);
      if (u > 0xFFFFFFFFu) return std::nullopt;
    }
    // "$FFFFFFFF" becomes -1 here, and "$7FFFFFFF" stays 2147483647.
    value = static_cast<int32_t>(static_cast<uint32_t>(u));
  } else {
    for (; i < n; ++i) {
      const char16_t c = AText[i].unicode();
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
      // Lets 2147483648 through because "-2147483648" is valid; without a minus sign the range
      // check below rejects it.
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
  // With a decimal comma "22.500" fails here and becomes 22.5 in the second attempt; with a
  // decimal point the same happens to "22,5".
  double v = locale.toDouble(AText, &ok);
  // A file written under another region: the values never carry group separators, so a
  // comma or a point can only be the decimal separator.
  if (!ok) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    v = c.toDouble(QString(AText).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
  }
  // Infinity, NaN and values beyond float's range would escape every later clamp. FLT_MAX
  // written with 15 digits reads back a little above it: what rounds to FLT_MAX (up to half a
  // unit in the last place beyond it) is FLT_MAX.
  constexpr double kFloatLimit = double{FLT_MAX} + 0x1p103;
  // The limit itself is excluded, since a value exactly half way would round to infinity as a
  // float.
  if (!ok || !std::isfinite(v) || std::fabs(v) >= kFloatLimit) return std::nullopt;
  return static_cast<float>(std::clamp(v, -double{FLT_MAX}, double{FLT_MAX}));
}

// Writes the decimal sign of the current locale, which ParseFloat tries first. Fifteen digits are
// more than the nine a float needs to read back unchanged: 0.1f is written as 0.100000001490116
// with a decimal point.
QString TIniFile::FormatFloat(float AValue) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(static_cast<double>(AValue), 'g', 15);
}
