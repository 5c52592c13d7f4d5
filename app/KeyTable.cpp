// Matching key events against the key table, and the texts made from it.
#include "app/KeyTable.h"

#include <QKeyEvent>
#include <QStringList>

#include "app/CommandTable.h"
#include "settings/Settings.h"
#include "surface/YnkGesture.h"

namespace {

// Any accepts both states. Otherwise the modifier must be down for Held and up for the remaining
// wish: Held with the modifier up compares true with false and fails.
bool ModOk(TKeyMod AWant, bool AHeld) {
  return AWant == TKeyMod::Any || (AWant == TKeyMod::Held) == AHeld;
}

// What a key held while pressing the pointer makes of the stroke.
QString HeldToolAction(TYnkType AKind) {
  switch (AKind) {
    case YnkViewMove:
      return QStringLiteral("Move the view");
    case YnkBArPen:
      return QStringLiteral("Double-arrow line (with Shift: straight)");
    case YnkSArPen:
      return QStringLiteral("Single-arrow line (with Shift: straight)");
    case YnkRbPen:
      return QStringLiteral("Rainbow pen");
    case YnkBrushPen:
      return QStringLiteral("Brush pen");
    case YnkLinePen:
      return QStringLiteral("Straight line (an arrow pen: straight arrow)");
    case YnkPen:
      return QStringLiteral("Plain pen");
    case YnkRectPen:
      return QStringLiteral("Rectangle");
    case YnkOvalPen:
      return QStringLiteral("Oval");
    case YnkArc0Pen:
      return QStringLiteral("Arc");
    case YnkEraser:
      return QStringLiteral("Eraser");
    case YnkPointer:
      return QStringLiteral("Laser pointer");
    case YnkSelectLasso:
      return QStringLiteral("Lasso selection");
    case YnkSelectRect:
      return QStringLiteral("Rectangle selection");
    default:
      // A kind without a text of its own still gets a line, with its number, so an addition to
      // KeyToolTable stays visible in the sheet.
      return QStringLiteral("Tool %1").arg(static_cast<int>(AKind));
  }
}

QString KeyName(uint16_t AKey) {
  if (AKey == KeySpace) return QStringLiteral("Space");
  if (AKey == KeyShift) return QStringLiteral("Shift");
  // Letter keys carry the code of their capital letter, so the code itself is the name.
  if (AKey >= 'A' && AKey <= 'Z') return QString(QChar(AKey));
  return QStringLiteral("Key %1").arg(AKey);
}

QString RowLabel(const TKeyRow& ARow) {
  const QString label = QString::fromLatin1(ARow.Label);
  return ARow.Tap ? QStringLiteral("%1 (tap)").arg(label) : label;
}

QString ActionName(const TKeyRow& ARow) {
  switch (ARow.Action) {
    case TKeyAction::Command:
      return CommandName(ARow.Command);
    case TKeyAction::Stock:
      return QStringLiteral("Stocked pen %1").arg(ARow.StockIndex + 1);
    case TKeyAction::Copy:
      return QStringLiteral("Copy the image with its ink to the clipboard");
    case TKeyAction::Sheet:
      return QStringLiteral("This list of keys (any key or click closes it)");
  }
  return {};
}

// Decides which rows share a line of the sheet. Commands must be the same command; the other
// actions match on the action alone, so all stocked pens form one group whatever their StockIndex.
bool SameAction(const TKeyRow& A, const TKeyRow& B) {
  if (A.Action != B.Action) return false;
  if (A.Action == TKeyAction::Command) return A.Command == B.Command;
  return true;
}

}  // namespace

// Carries both the key set and Qt's key code, because each row of the table is matched by one or
// the other. Alt and Meta are not read here.
TKeyStroke KeyEventStroke(const QKeyEvent& AEvent) {
  TKeyStroke s;
  s.Keys = KeyEventKeys(AEvent);
  s.QtKey = AEvent.key();
  const Qt::KeyboardModifiers m = AEvent.modifiers();
  s.Keypad = m.testFlag(Qt::KeypadModifier);
  s.Ctrl = m.testFlag(Qt::ControlModifier);
  s.Shift = m.testFlag(Qt::ShiftModifier);
  return s;
}

// The first fitting row wins, so a row with strict modifiers must stand before one for the same
// key that takes any. A row with a Key looks in the stroke's key set and, if HeldCounts, also asks
// AHeld, which may be empty. A row with Key 0 compares Qt's code and refuses the keypad. The
// result points into KeyTable, or is nullptr when nothing fits.
const TKeyRow* KeyRowMatch(const TKeyStroke& AStroke, const std::function<bool(uint16_t)>& AHeld) {
  for (const TKeyRow& row : KeyTable) {
    if (!ModOk(row.Ctrl, AStroke.Ctrl) || !ModOk(row.Shift, AStroke.Shift)) continue;
    bool key = false;
    if (row.Key != 0)
      key = AStroke.Keys.test(row.Key) || (row.HeldCounts && AHeld && AHeld(row.Key));
    else
      key = !AStroke.Keypad && AStroke.QtKey == row.QtKey;
    if (key) return &row;
  }
  return nullptr;
}

// The command's value is the index, so CommandTable must keep the order of the enum. A value past
// the end gives an empty string; a negative one turns into a huge index and ends there too.
QString CommandName(TTagCommand ACmd) {
  const auto i = static_cast<size_t>(ACmd);
  return i < CommandTable.size() ? QString::fromLatin1(CommandTable[i].Name) : QString();
}

// Joins the labels in table order; a command without a row gives an empty string, for which
// KeyTooltip leaves the brackets out.
QString CommandKeys(TTagCommand ACmd) {
  QStringList keys;
  for (const TKeyRow& row : KeyTable)
    if (row.Action == TKeyAction::Command && row.Command == ACmd) keys << RowLabel(row);
  return keys.join(QStringLiteral(", "));
}

QString KeyTooltip(const QString& AName, const QString& AKeys) {
  return AKeys.isEmpty() ? AName : QStringLiteral("%1 (%2)").arg(AName, AKeys);
}

QString CommandTooltip(TTagCommand ACmd) {
  return KeyTooltip(CommandName(ACmd), CommandKeys(ACmd));
}

// Only the first row for the pen counts, and its label comes without the tap mark that RowLabel
// adds.
QString StockKey(int AIndex) {
  for (const TKeyRow& row : KeyTable)
    if (row.Action == TKeyAction::Stock && row.StockIndex == AIndex)
      return QString::fromLatin1(row.Label);
  return {};
}

std::vector<TKeySheetSection> KeySheetSections(const TSetup& ASetup) {
  std::vector<TKeySheetSection> out;

  // The key table, one line per action in the order of its first row; the stocked pens as one.
  TKeySheetSection keys{QStringLiteral("Keys in the drawing modes"), {}};
  std::vector<const TKeyRow*> firsts;
  for (const TKeyRow& row : KeyTable) {
    // Rows A, B, A leave A and B in firsts; the next loop then collects both labels of A on one
    // line.
    bool seen = false;
    for (const TKeyRow* f : firsts) seen = seen || SameAction(*f, row);
    if (!seen) firsts.push_back(&row);
  }
  for (const TKeyRow* f : firsts) {
    QStringList labels;
    for (const TKeyRow& row : KeyTable)
      if (SameAction(*f, row)) labels << RowLabel(row);
    if (f->Action == TKeyAction::Stock) {
      // The range is made from the number of labels, so the table must keep one row for each
      // stocked pen.
      keys.Lines.push_back({labels.join(QStringLiteral(", ")),
                            QStringLiteral("Stocked pens 1 to %1").arg(labels.size())});
    } else {
      keys.Lines.push_back({labels.join(QStringLiteral(", ")), ActionName(*f)});
    }
  }
  out.push_back(std::move(keys));

  TKeySheetSection held{QStringLiteral("Held while pressing the pointer: the tool of that stroke"),
                        {}};
  for (const TKeyTool& t : KeyToolTable)
    held.Lines.push_back({KeyName(t.Key), HeldToolAction(t.Kind)});
  out.push_back(std::move(held));

  TKeySheetSection anywhere{QStringLiteral("From any program"), {}};
  const int mk = ASetup.ModeKey;
  // Zero stands for no key. The upper bound keeps a stored value from reaching past the captions.
  if (mk > 0 && mk < ModeKeyCount) {
    anywhere.Lines.push_back(
        {QString::fromLatin1(ModeKeyCaptions[static_cast<size_t>(mk)]),
         QStringLiteral("Cursor mode / desktop pen mode, at release (the mode key of Setup)")});
  } else {
    anywhere.Lines.push_back(
        {QStringLiteral("(none)"), QStringLiteral("No mode key is set; Setup chooses one")});
  }
  out.push_back(std::move(anywhere));

  out.push_back(
      {QStringLiteral("Pointer"),
       {
           {QStringLiteral("Drag"), QStringLiteral("Draw with the current tool")},
           {QStringLiteral("Wheel"), QStringLiteral("Zoom in and out at the pointer")},
           {QStringLiteral("Drag inside a selection"), QStringLiteral("Move it")},
           {QStringLiteral("Drag a selection's corner or edge"), QStringLiteral("Scale it")},
           {QStringLiteral("Drag just outside a selection"), QStringLiteral("Rotate it")},
           {QStringLiteral("Click a toolbar button"),
            QStringLiteral("Its command; hover for its name and key")},
       }});
  return out;
}

// Writes the same sections as the sheet, each as a heading with a two-column table. The titles go
// in unescaped, so they must stay free of markup characters.
QString KeySheetMarkdown(const TSetup& ASetup) {
  // Backslashes keep Markdown from reading the keys' characters as markup.
  const auto cell = [](QString AText) {
    // The backslash must come first: later it would double the ones just put before the other
    // characters.
    for (const char* c : {"\\", "|", "*", "_", "`"})
      AText.replace(QLatin1String(c), QStringLiteral("\\") + QLatin1String(c));
    return AText;
  };
  QString md;
  for (const TKeySheetSection& s : KeySheetSections(ASetup)) {
    md += QStringLiteral("#### %1\n\n| Key | Action |\n|---|---|\n").arg(s.Title);
    // Both texts go in with one call, so a percent sign and digit inside the key text is not taken
    // for a place to fill.
    for (const TKeySheetLine& l : s.Lines)
      md += QStringLiteral("| %1 | %2 |\n").arg(cell(l.Keys), cell(l.Action));
    md += QLatin1Char('\n');
  }
  return md;
}
