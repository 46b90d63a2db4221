#pragma once
// Derezarori's numbers: the form, its controls, the commands, the timer, the string
// table, reached by number as everywhere in the suite.

#include <chrono>

namespace lr51::derezarori {

// The form the view is made from, 612 x 268 dialog units.
inline constexpr int kFormTemplate = 101;
inline constexpr int kFormWidth = 612;
inline constexpr int kFormHeight = 268;

// Controls of form 101; each control's objectName is its number.
inline constexpr int kChartControl = 1000;
inline constexpr int kDeviceBox = 1001;
inline constexpr int kAmplificationBox = 1002;
inline constexpr int kListControl = 1003;
inline constexpr int kStartTimeText = 1005;
inline constexpr int kDataCountText = 1006;

// Commands (toolbar buttons and menu items); each action carries its number.
inline constexpr int kRunCommand = 32771;
inline constexpr int kConnectCommand = 32772;
inline constexpr int kNewCommand = 32777;
inline constexpr int kSaveCommand = 32779;
inline constexpr int kStopCommand = 32784;
inline constexpr int kExitCommand = 57665;

// String table: status-bar prompt before the line feed, tooltip after it.
inline constexpr char kRunString[] = "Run Measurement\nRun";
inline constexpr char kConnectString[] = "Connect to LR51-K7\nConnect";
inline constexpr char kNewString[] = "New Measurement\nNew\nNew";
inline constexpr char kSaveString[] = "Save table into CSV-File\nSave Table";
inline constexpr char kStopString[] = "Stop Measurement\nStop\nStop";

// The frame: menu and strings of resource 128, toolbar 129, status-bar pane 101.
inline constexpr int kMenuResource = 128;
inline constexpr int kTitleString = 57344;
inline constexpr char kTitle[] = "Derezarori";
inline constexpr int kIdleString = 57345;
inline constexpr char kIdleText[] = "Bereit";
inline constexpr int kToolbarResource = 129;
inline constexpr int kToolbarTitleString = 124;
inline constexpr char kToolbarTitle[] = "Standard";
inline constexpr int kToolbarButtonPixels = 24;
inline constexpr int kVersionPane = 101;
inline constexpr char kVersionPaneString[] = "0.0.0.0";  // string 101, until the version is read

// Timer 310 rebuilds list and chart while a run is active; the list is repainted when
// more than kQuietTicks ticks have passed since its last repaint.
inline constexpr int kRedrawTimer = 310;
inline constexpr std::chrono::milliseconds kRedrawPeriod{50};
inline constexpr int kQuietTicks = 10;

// The list's columns, in pixels of the system's dialog font, whose average character is
// kReferenceBaseX pixels wide; with another font they grow or shrink with it.
inline constexpr int kColumnWidths[] = {50, 90, 140, 75};
inline constexpr int kReferenceBaseX = 6;

// The chart's value at the top until a count exceeds it.
inline constexpr int kInitialValueMax = 4095;

// The program file's version.
inline constexpr char kFileVersion[] = "1.0.4.0";

}  // namespace lr51::derezarori
