#pragma once
// Monitor's numbers: the form, its controls, the commands, the string table and the
// about box, reached by number as everywhere in the suite.

namespace lr51::monitor {

// The form the view is made from.
inline constexpr int kFormTemplate = 101;

// Controls of form 101; each control's objectName is its number.
inline constexpr int kResetButton = 1000;
inline constexpr int kAmplificationBox = 1001;
inline constexpr int kActualText = 1002;
inline constexpr int kDeviceBox = 1003;
inline constexpr int kChartControl = 1004;
inline constexpr int kMinText = 1008;
inline constexpr int kMinCaption = 1009;
inline constexpr int kActualCaption = 1010;
inline constexpr int kMaxCaption = 1011;
inline constexpr int kMaxText = 1012;

// Commands (toolbar buttons and menu items); each action carries its number.
inline constexpr int kConnectCommand = 32771;
inline constexpr int kStartCommand = 32772;
inline constexpr int kStopCommand = 32777;
inline constexpr int kAboutCommand = 57664;
inline constexpr int kExitCommand = 57665;

// String table: status line text before the line feed, tooltip after it.
inline constexpr char kConnectString[] = "Connect LR51K7-USB\nConnect\n";
inline constexpr char kStartString[] = "Start Measurement\nStart\nStart";
inline constexpr char kStopString[] = "Stop Measurement\nStop\nStop";
inline constexpr char kAboutString[] = "\nAbout\n";
inline constexpr int kTitleString = 57344;
inline constexpr char kTitle[] = "Lumenrider51K7-USB Monitor";
inline constexpr int kToolbarResource = 313;
inline constexpr int kToolbarTitleString = 124;
inline constexpr char kToolbarTitle[] = "Standard";
inline constexpr int kToolbarButtonPixels = 24;

}  // namespace lr51::monitor
