// A sectioned key/value text file edited in place.
//
// The text is kept as the bytes it was read from; writing a key changes only that key's value
// on its line, appends a missing key after the last key of its section, and appends a missing
// section at the end. Everything else (comments, blank lines, unknown keys, lines that are
// neither, the order, CRLF line ends, a byte-order mark) stays byte for byte.
//
// Reading rules: "[name]" opens a section; "key=value" lines belong to the section above;
// section and key names match without regard to ASCII case; names and values are trimmed of
// blanks; one pair of matching surrounding quotes is removed from a value; lines starting with
// ';' or '#' are comments. When a key occurs more than once in a section (or a section more
// than once), the first occurrence is read and written.
//
// Typed values: integers are decimal, or hexadecimal after "$" or (text longer than two
// characters) "0x"; Booleans are integers, non-zero meaning true, written as "1"/"0"; floats
// are written with the default QLocale's decimal separator and no group separators, and read
// with that separator or with '.' or ',' (a file written under another region); they must be
// finite.
// Every typed read returns ADefault for a missing or unparseable value.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class TIniFile {
 public:
  TIniFile() : TIniFile(QByteArray()) {}
  explicit TIniFile(QByteArray AData);

  // The file's text with every write applied. A last line without a line break gets one.
  const QByteArray& Data() const { return FData; }

  // The trimmed (unquoted) value, or nothing when the section or key is missing.
  std::optional<QString> Value(const QString& ASection, const QString& AKey) const;
  bool ValueExists(const QString& ASection, const QString& AKey) const;

  QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const;
  int32_t ReadInteger(const QString& ASection, const QString& AKey, int32_t ADefault) const;
  bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;
  float ReadFloat(const QString& ASection, const QString& AKey, float ADefault) const;

  // Line breaks in AValue are replaced by blanks so that a value cannot add lines; blanks at
  // either end are left out, as a read would drop them.
  void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
  void WriteInteger(const QString& ASection, const QString& AKey, int32_t AValue);
  void WriteBool(const QString& ASection, const QString& AKey, bool AValue);
  // General format, up to 15 significant digits, the default QLocale's decimal separator.
  void WriteFloat(const QString& ASection, const QString& AKey, float AValue);

  // The value parsers behind the typed reads.
  static std::optional<int32_t> ParseInteger(const QString& AText);
  static std::optional<float> ParseFloat(const QString& AText);
  static QString FormatFloat(float AValue);

 private:
  struct TKey {
    qsizetype NameStart = 0;
    qsizetype NameLen = 0;
    qsizetype ValueStart = 0;  // the value as stored, quotes included
    qsizetype ValueLen = 0;
    qsizetype LineEnd = 0;  // just past the line break (or the end of the text)
  };
  struct TSection {
    qsizetype NameStart = 0;
    qsizetype NameLen = 0;
    qsizetype HeaderEnd = 0;  // just past the header's line break
    std::vector<TKey> Keys;
  };

  void Parse();
  // Indexes of the first match, -1 when there is none.
  qsizetype FindSection(const QByteArray& AName) const;
  qsizetype FindKey(const TSection& ASection, const QByteArray& AName) const;
  // Moves every offset behind an edit at APos by ADelta: starts at or after APos, ends after it.
  void Shift(qsizetype APos, qsizetype ADelta);
  QByteArray LineBreak() const;

  QByteArray FData;
  // Keys above the first header sit in a section without a name that is never looked up.
  std::vector<TSection> FSections;
  bool FCrLf = false;  // new lines follow the file's first line break
};
