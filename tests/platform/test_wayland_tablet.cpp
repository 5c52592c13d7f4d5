// The tablet tools' protocol events, as the compositor sends them, turned into samples: each case
// feeds a sequence of events to the handlers and reads the samples that came out.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/WaylandTablet.h"
#include "tablet-client.h"

namespace {

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// added later. A value that matches no case falls through to "?", which then shows up as a
// mismatch in the compared text.
const char* KindName(TWlTabletSample::TKind AKind) {
  switch (AKind) {
    case TWlTabletSample::TKind::Enter:
      return "Enter";
    case TWlTabletSample::TKind::Leave:
      return "Leave";
    case TWlTabletSample::TKind::Motion:
      return "Motion";
    case TWlTabletSample::TKind::Press:
      return "Press";
    case TWlTabletSample::TKind::Release:
      return "Release";
  }
  return "?";
}

// Four names cover the seven tool types the scripts can set, because samples carry the mapped
// tool: a script's "pencil" is expected back as "Pen" and its "lens" as "Mouse".
const char* ToolName(TWlTabletTool ATool) {
  switch (ATool) {
    case TWlTabletTool::Pen:
      return "Pen";
    case TWlTabletTool::Eraser:
      return "Eraser";
    case TWlTabletTool::Touch:
      return "Touch";
    case TWlTabletTool::Mouse:
      return "Mouse";
  }
  return "?";
}

// "Press Pen 14,24 b272 h1 p0.50 t102": kind, tool, position, button (press and release),
// buttons held after it, pressure where the tool has one, time.
std::string Text(const TWlTabletSample& ASample) {
  // Both names go in through one arg call, which fills %1 and %2 together. The two later calls
  // then fill the lowest markers left, %3 and %4, so their order must stay x, then y.
  QString s = QStringLiteral("%1 %2 %3,%4")
                  .arg(QLatin1String(KindName(ASample.Kind)), QLatin1String(ToolName(ASample.Tool)))
                  .arg(ASample.Pos.x())
                  .arg(ASample.Pos.y());
  // The button is printed only where a single button changed. The tip reads as b272, the same code
  // as BTN_LEFT.
  if (ASample.Kind == TWlTabletSample::TKind::Press ||
      ASample.Kind == TWlTabletSample::TKind::Release)
    s += QStringLiteral(" b%1").arg(ASample.Button);
  // Buttons is a bit mask: in the expected texts the tip or left button is 1, right is 2 and
  // middle is 4, so h5 is the tip with the middle button. An empty mask prints nothing, which is
  // why the last release has no h part.
  if (ASample.Buttons != 0) s += QStringLiteral(" h%1").arg(ASample.Buttons);
  // Tests whether a pressure is present, not whether it is above zero: a pen with the capability
  // prints p0.00 while hovering, and a tool without it prints no p at all. Two decimals hide the
  // rounding of the 16-bit value: 40000 / 65535 is 0.6104 and prints p0.61.
  if (ASample.Pressure) s += QStringLiteral(" p%1").arg(*ASample.Pressure, 0, 'f', 2);
  s += QStringLiteral(" t%1").arg(ASample.Time);
  return s.toStdString();
}

// Only the addresses of these two matter. They stand in as distinct wl_surface pointers to
// compare, and must never be dereferenced as surfaces.
int SurfaceOurs = 0;
int SurfaceOther = 0;

// Runs the events of AScript ("op args; op args ..."; "@N op" for tool N, 0 by default) through
// one tablet and gives the samples.
std::vector<std::string> Feed(const char* AScript) {
  // A fresh tablet for each script, so no tool, button or proximity carries over from one case to
  // the next. The handlers are called directly, with no compositor connection behind them.
  TWaylandTablet tablet(nullptr, nullptr, nullptr);
  auto* ours = reinterpret_cast<wl_surface*>(&SurfaceOurs);
  auto* other = reinterpret_cast<wl_surface*>(&SurfaceOther);
  tablet.SurfaceIsOurs = [ours](wl_surface* ASurface) { return ASurface == ours; };
  std::vector<std::string> out;
  // The sample is turned into text during the callback, so nothing here keeps a reference to it
  // afterwards. All tools write to the one list, which therefore also checks the order of samples
  // between tools.
  tablet.OnSample = [&](const TWlTabletSample& ASample) { out.push_back(Text(ASample)); };
  std::map<int, TWaylandTablet::TTool*> tools;
  const auto tool = [&](int AIndex) -> TWaylandTablet::TTool& {
    // A reference to the map's slot, so that the pointer from ToolAdded is stored there. The first
    // mention of an index adds the tool, and later steps with that index reach the same one.
    TWaylandTablet::TTool*& t = tools[AIndex];
    if (t == nullptr) t = tablet.ToolAdded(nullptr);
    return *t;
  };
  static const std::map<QString, uint32_t> kTypes = {
      {QStringLiteral("pen"), ZWP_TABLET_TOOL_V2_TYPE_PEN},
      {QStringLiteral("pencil"), ZWP_TABLET_TOOL_V2_TYPE_PENCIL},
      {QStringLiteral("airbrush"), ZWP_TABLET_TOOL_V2_TYPE_AIRBRUSH},
      {QStringLiteral("eraser"), ZWP_TABLET_TOOL_V2_TYPE_ERASER},
      {QStringLiteral("finger"), ZWP_TABLET_TOOL_V2_TYPE_FINGER},
      {QStringLiteral("mouse"), ZWP_TABLET_TOOL_V2_TYPE_MOUSE},
      {QStringLiteral("lens"), ZWP_TABLET_TOOL_V2_TYPE_LENS}};
  static const std::map<QString, uint32_t> kButtons = {
      {QStringLiteral("stylus"), BTN_STYLUS},   {QStringLiteral("stylus2"), BTN_STYLUS2},
      {QStringLiteral("stylus3"), BTN_STYLUS3}, {QStringLiteral("left"), BTN_LEFT},
      {QStringLiteral("right"), BTN_RIGHT},     {QStringLiteral("side"), BTN_SIDE}};
  // Adjacent string literals in a script join without a separator, so each piece must end in ";"
  // or its last step runs into the next one. Each step needs at least one word, since front()
  // below requires a non-empty list.
  for (const QString& step : QString::fromLatin1(AScript).split(u';', Qt::SkipEmptyParts)) {
    QStringList w = step.split(u' ', Qt::SkipEmptyParts);
    int index = 0;
    // Taking the "@N" word off the list leaves the operation first and its arguments from index 1,
    // with or without a tool prefix.
    if (w.front().startsWith(u'@')) index = w.takeFirst().mid(1).toInt();
    const QString op = w.front();
    const auto num = [&](int AAt) { return w.at(AAt).toUInt(); };
    if (op == u"type") {
      const auto type = kTypes.find(w.at(1));
      if (type == kTypes.end()) {
        // A non-fatal failure, because gtest's fatal ones return without a value and cannot be
        // used in a function that returns the samples. The mistyped step is skipped and the rest
        // still runs.
        ADD_FAILURE() << "unknown tool " << step.toStdString();
        continue;
      }
      tablet.ToolType(tool(index), type->second);
    } else if (op == u"pressure-cap") {
      tablet.ToolCapability(tool(index), ZWP_TABLET_TOOL_V2_CAPABILITY_PRESSURE);
    } else if (op == u"tilt-cap") {
      tablet.ToolCapability(tool(index), ZWP_TABLET_TOOL_V2_CAPABILITY_TILT);
    } else if (op == u"in") {
      // Only the word "other" picks the foreign surface; a bare "in" enters over ours.
      tablet.ProximityIn(tool(index), 7, w.size() > 1 && w.at(1) == u"other" ? other : ours);
    } else if (op == u"out") {
      tablet.ProximityOut(tool(index));
    } else if (op == u"down") {
      tablet.Down(tool(index));
    } else if (op == u"up") {
      tablet.Up(tool(index));
    } else if (op == u"motion") {
      tablet.Motion(tool(index), QPointF(w.at(1).toDouble(), w.at(2).toDouble()));
    } else if (op == u"pressure") {
      // The raw protocol value, 0 to 65535: 32768 is expected back as p0.50 and 65535 as p1.00.
      tablet.Pressure(tool(index), num(1));
    } else if (op == u"press" || op == u"release") {
      const auto button = kButtons.find(w.at(1));
      if (button == kButtons.end()) {
        ADD_FAILURE() << "unknown button " << step.toStdString();
        continue;
      }
      tablet.Button(tool(index), button->second, op == u"press");
    } else if (op == u"frame") {
      tablet.Frame(tool(index), num(1));
    } else if (op == u"removed") {
      tablet.ToolRemoved(tool(index));
      // Forgets the pointer once the tool is removed. A later step with the same index then adds a
      // new tool and does not use the old pointer.
      tools.erase(index);
    } else {
      ADD_FAILURE() << "unknown step " << step.toStdString();
    }
  }
  return out;
}

// One script with the exact samples it must give, in order; an empty list demands that nothing
// comes out.
struct TCase {
  const char* Name;
  const char* Script;
  std::vector<std::string> Samples;
};

// What one frame gathers comes out in a fixed order. A move in the same frame as a tip down is
// folded into the press, as at t102, while a move in the same frame as a lift comes first as a
// motion with the tip still held, then the release at the same place, as at t105. A change of
// pressure alone also gives a motion, as at t104. Events with no frame after them are dropped: the
// tool removed after "motion 9 9" is released at 6,7 with the time of its last frame.
TEST(WaylandTablet, ProtocolEventsBecomeOneSampleSetPerFrame) {
  const TCase cases[] = {
      {"a pen's stroke: hover, tip down, pressure, lift where the last motion put it, leave",
       "type pen; pressure-cap; tilt-cap;"
       "in; motion 10 20; frame 100;"
       "motion 12 22; pressure 0; frame 101;"
       "down; motion 14 24; pressure 32768; frame 102;"
       "motion 20 30; pressure 65535; frame 103;"
       "pressure 16384; frame 104;"
       "motion 22 32; up; pressure 0; frame 105;"
       "out; frame 106",
       {"Enter Pen 10,20 p0.00 t100", "Motion Pen 12,22 p0.00 t101",
        "Press Pen 14,24 b272 h1 p0.50 t102", "Motion Pen 20,30 h1 p1.00 t103",
        "Motion Pen 20,30 h1 p0.25 t104", "Motion Pen 22,32 h1 p0.00 t105",
        "Release Pen 22,32 b272 p0.00 t105", "Leave Pen 22,32 p0.00 t106"}},
      {"an eraser without pressure: its samples carry none",
       "type eraser; in; motion 5 6; frame 1; down; frame 2; motion 7 8; frame 3; up; frame 4;"
       "out; frame 5",
       {"Enter Eraser 5,6 t1", "Press Eraser 5,6 b272 h1 t2", "Motion Eraser 7,8 h1 t3",
        "Release Eraser 7,8 b272 t4", "Leave Eraser 7,8 t5"}},
      {"pencils and airbrushes are pens, a finger is a touch, a lens is the mouse",
       "@0 type pencil; @0 in; @0 frame 1; @1 type airbrush; @1 in; @1 frame 2;"
       "@2 type finger; @2 in; @2 frame 3; @3 type lens; @3 in; @3 frame 4",
       {"Enter Pen 0,0 t1", "Enter Pen 0,0 t2", "Enter Touch 0,0 t3", "Enter Mouse 0,0 t4"}},
      {"events out of proximity give nothing, before it and after it",
       "type pen; pressure-cap; motion 1 1; down; pressure 9000; frame 1;"
       "in; motion 2 2; frame 2; out; frame 3; motion 3 3; down; press stylus; frame 4",
       {"Enter Pen 2,2 p0.00 t2", "Leave Pen 2,2 p0.00 t3"}},
      {"proximity over a surface not ours gives nothing",
       "type pen; in other; motion 4 4; down; frame 1; motion 5 5; frame 2; up; out; frame 3",
       {}},
      {"several motions in one frame are one sample at the last; a frame with nothing new none",
       "type pen; in; motion 1 1; frame 10; motion 2 2; motion 3 3; motion 4 4; frame 11;"
       "motion 4 4; frame 12; frame 13",
       {"Enter Pen 1,1 t10", "Motion Pen 4,4 t11"}},
      {"the stylus buttons are middle and right, a third is nothing; held beside the tip",
       "type pen; in; motion 1 1; frame 1; press stylus; frame 2; down; frame 3;"
       "press stylus2; press stylus3; frame 4; release stylus; frame 5; release stylus2;"
       "release stylus3; up; frame 6",
       {"Enter Pen 1,1 t1", "Press Pen 1,1 b274 h4 t2", "Press Pen 1,1 b272 h5 t3",
        "Press Pen 1,1 b273 h7 t4", "Release Pen 1,1 b274 h3 t5", "Release Pen 1,1 b273 h1 t6",
        "Release Pen 1,1 b272 t6"}},
      {"a tablet mouse's buttons are its own",
       "type mouse; in; motion 3 4; frame 1; press left; frame 2; press side; frame 3;"
       "release side; release left; frame 4",
       {"Enter Mouse 3,4 t1", "Press Mouse 3,4 b272 h1 t2", "Press Mouse 3,4 b275 h1 t3",
        "Release Mouse 3,4 b275 h1 t4", "Release Mouse 3,4 b272 t4"}},
      {"leaving proximity with the tip and a button down lets go of the tip first",
       "type pen; in; motion 1 1; frame 1; press stylus; down; frame 2; motion 2 2; out; frame 3",
       {"Enter Pen 1,1 t1", "Press Pen 1,1 b274 h4 t2", "Press Pen 1,1 b272 h5 t2",
        "Motion Pen 2,2 h5 t3", "Release Pen 2,2 b272 h4 t3", "Release Pen 2,2 b274 t3",
        "Leave Pen 2,2 t3"}},
      {"a tool removed mid-stroke is released where it was and leaves; the other tool goes on",
       "@0 type pen; @0 pressure-cap; @0 in; @0 motion 5 5; @0 frame 1; @0 down;"
       "@0 pressure 40000; @0 frame 2; @0 motion 6 7; @0 frame 3; @0 motion 9 9; @0 removed;"
       "@1 type eraser; @1 in; @1 motion 8 8; @1 frame 4",
       {"Enter Pen 5,5 p0.00 t1", "Press Pen 5,5 b272 h1 p0.61 t2", "Motion Pen 6,7 h1 p0.61 t3",
        "Release Pen 6,7 b272 p0.61 t3", "Leave Pen 6,7 p0.61 t3", "Enter Eraser 8,8 t4"}},
      {"a tool removed out of proximity gives nothing",
       "type pen; in; frame 1; out; frame 2; removed",
       {"Enter Pen 0,0 t1", "Leave Pen 0,0 t2"}},
      {"a tip and a lift within one frame are a press and a release",
       "type pen; in; motion 1 1; frame 1; down; up; frame 2",
       {"Enter Pen 1,1 t1", "Press Pen 1,1 b272 h1 t2", "Release Pen 1,1 b272 t2"}},
  };
  for (const TCase& c : cases) {
    // Names the case in any failure reported from Feed or the comparison, as both run within this
    // scope. The loop goes on to the remaining cases.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Feed(c.Script), c.Samples);
  }
}

// A tool that comes into proximity asks for the cursor, one that stays there not again; what it
// holds counts until it is removed.
TEST(WaylandTablet, ProximityAsksForTheCursorOncePerEntryAndButtonsCountUntilRemoved) {
  // SurfaceIsOurs and OnSample are left unset here, and the surface passed is null; proximity and
  // held buttons must be tracked all the same.
  TWaylandTablet tablet(nullptr, nullptr, nullptr);
  int asked = 0;
  tablet.OnProximity = [&] { ++asked; };
  TWaylandTablet::TTool* pen = tablet.ToolAdded(nullptr);
  EXPECT_FALSE(tablet.InProximity());
  tablet.ProximityIn(*pen, 1, nullptr);
  tablet.Motion(*pen, QPointF(1, 1));
  tablet.Frame(*pen, 1);
  EXPECT_TRUE(tablet.InProximity());
  // A second framed motion within the same proximity, which must leave the count at 1.
  tablet.Motion(*pen, QPointF(2, 2));
  tablet.Frame(*pen, 2);
  EXPECT_EQ(asked, 1);
  tablet.ProximityOut(*pen);
  tablet.Frame(*pen, 3);
  EXPECT_FALSE(tablet.InProximity());
  // The same tool entering again after it left counts as a new entry, even without a motion.
  tablet.ProximityIn(*pen, 2, nullptr);
  tablet.Frame(*pen, 4);
  EXPECT_EQ(asked, 2);
  tablet.Down(*pen);
  tablet.Button(*pen, BTN_STYLUS2, true);
  EXPECT_EQ(tablet.ButtonsHeld(), 0U) << "until the frame";
  tablet.Frame(*pen, 5);
  // The tip is 1 and the second stylus button, taken as the right one, is 2, so together they are
  // 3.
  EXPECT_EQ(tablet.ButtonsHeld(), 3U);
  // No release, proximity out or frame comes before the removal, so the removal alone has to clear
  // both the proximity and the held buttons.
  tablet.ToolRemoved(*pen);
  EXPECT_FALSE(tablet.InProximity());
  EXPECT_EQ(tablet.ButtonsHeld(), 0U);
}

}  // namespace
