#include "cli/CliHelp.h"

namespace lr51::cli {
namespace {

constexpr char kTop[] = R"(Usage: lr51 COMMAND [OPTIONS]

The command-line companion of the Lumenrider51-K7 tool suite: measurements from a
terminal or a script, on a real instrument or on one served by lr51-sim.

Commands:
  list [--json]             the instruments found, and interfaces this user may not open
  info [--json]             what the instrument stores about itself (as Sensorsheet shows it)
  stage K [--startup]       switch to amplification stage K (0..5), as Gainpick's Set does
  log LIMIT [--stage K] [-o FILE] [--crlf]
                            every reading as CSV (UTF-8); LIMIT is --samples N, --time T
                            or --continuous
  stats LIMIT [--stage K] [--json | --crlf]
                            count, min, max, mean, standard deviation, peak to peak, per stage
  convert FILE [-o FILE] [--crlf]
                            a Tallyscribe log or Derezarori export as UTF-8 CSV for spreadsheets
  help [COMMAND]            this help, or the command's

Options, before or after the command:
  -h, --help                the command's help (also: lr51 help COMMAND), else this one
  -V, --version             the version of lr51
  --serial HEX              the instrument to use when several are connected (see lr51
                            list); for list, info, stage, log and stats

CSV lines end with a line feed; --crlf ends them with CR LF, as RFC 4180 has it. A FILE
of "-" is standard output (for -o) or standard input (for convert).

Exit status: 0 on success, also when the reader of standard output went away; 1 when the
instrument, the run or a file failed; 2 for a command line that cannot be carried out;
130 when Ctrl-C cut a run with a limit short. Messages go to standard error as one line
beginning with "lr51: ".
)";

constexpr char kList[] = R"(Usage: lr51 list [--json] [--serial HEX]

Lists every instrument found, one line each: its serial number and firmware version
("0001A2B3  firmware 0102"), or "not accessible" when this user may not open it. Then
every hidraw node with the instrument's ids that this user may not open for reading and
writing ("not accessible: /dev/hidraw3 (Photometer, serial 0001A2B3): Permission denied").

  --json        one JSON object instead: "instruments", each with "serialNumber",
                "accessible" and "firmwareVersion" (null where it could not be read),
                and "inaccessibleNodes", each with "path", "product", "serialNumber"
                and "reason"
  --serial HEX  only the instrument with this serial number, and its hidraw nodes

Exit status 0 when at least one instrument can be used and none is out of reach; 1 when
none is found or one may not be opened (install the udev rule, see the README).
)";

constexpr char kInfo[] = R"(Usage: lr51 info [--json] [--serial HEX]

Reads the instrument's configuration and one measurement report and prints what
Sensorsheet shows: hardware data, erase counters, photodiode data, the six amplification
stages and the one active now.

  --json        one JSON object instead of the tree: numbers as numbers with the shown
                texts beside them; null for what the instrument did not tell
  --serial HEX  the instrument to use when several are connected (see lr51 list)

Exit status 1 when the configuration cannot be read (nothing printed), or when the
firmware version or the active stage could not be read (printed as CCCC and 10^0).
)";

constexpr char kStage[] = R"(Usage: lr51 stage K [--startup] [--serial HEX]

Makes stage K (0 to 5, the factors 10^3 to 10^8) the active amplification stage, as
Gainpick's Set does: the configuration is read first, and an instrument whose
configuration cannot be read is left alone.

  --startup     also store K as the stage the instrument starts with; prints
                "Amplification set as startup value" when the instrument accepts it
  --serial HEX  the instrument to use when several are connected (see lr51 list)

Exit status 1 when the instrument is missing, the configuration cannot be read, the
stage cannot be set, or the instrument refuses the start-up stage (the active stage then
stays set).
)";

constexpr char kLog[] =
    R"(Usage: lr51 log (--samples N | --time T | --continuous) [--stage K] [-o FILE]
                [--crlf] [--serial HEX]

Writes every reading as CSV (RFC 4180 fields, UTF-8, a line feed after every line) with
the header
  utc_time,elapsed_s,index,stage,value
  utc_time    when the reading arrived, UTC, ISO 8601 with milliseconds
  elapsed_s   seconds since the run's first reading, from a monotonic clock
  index       0 for the first reading
  stage       the stage (0..5) the instrument reported with it; empty if none
  value       the raw reading, 0..65535

  --samples N   stop after N readings (1 to 10^15)
  --time T      the readings that arrive within T of the first: T in seconds, or with
                a unit: 500ms, 30s, 2min, 1h
  --continuous  until Ctrl-C
  --stage K     switch to stage K first; the run starts with the first reading taken
                at stage K
  -o FILE       write to FILE, which must not exist yet (default, and "-o -":
                standard output)
  --crlf        end every line with CR LF, as RFC 4180 has it
  --serial HEX  the instrument to use when several are connected (see lr51 list)

Progress is shown on standard error when it is a terminal. Ctrl-C ends the run after a
complete last line. If the instrument goes away, every reading received is kept and the
exit status is 1. A run that fails before its first reading leaves no file.
)";

constexpr char kStats[] =
    R"(Usage: lr51 stats (--samples N | --time T) [--stage K] [--json | --crlf] [--serial HEX]

Reads as lr51 log does and prints, as CSV, one row per stage seen:
  stage,count,min,max,mean,stddev,peak_to_peak
The standard deviation is that of a sample (n - 1), empty for a single reading; mean and
standard deviation have three decimals. Readings whose report names no stage are counted
in a last row with an empty stage.

  --samples N, --time T, --stage K
                as for lr51 log
  --json        one JSON object instead: the instrument's "serialNumber" and "stages",
                a row each with "stage" (null for no stage), "count", "min", "max",
                "mean", "stddev" (null for a single reading) and "peakToPeak", the mean
                and the standard deviation in full
  --crlf        end every line of the CSV with CR LF, as RFC 4180 has it
  --serial HEX  the instrument to use when several are connected (see lr51 list)
)";

constexpr char kConvert[] = R"(Usage: lr51 convert FILE [-o OUT] [--crlf]

Turns a Tallyscribe log or a Derezarori export (UTF-16LE, CR LF) into CSV in UTF-8
(RFC 4180 fields, a line feed after every line), which spreadsheets open as they are.
Every line and every field is kept as it stands; nothing is read as a number or a time:
  Tallyscribe log     line 1, the stage, stays one field; "14:05:09.042;1234" becomes
                      14:05:09.042,1234
  Derezarori export   the quoted fields stay quoted, both tables of a file saved twice stay

  -o OUT        write to OUT, which must not exist yet; OUT appears only when complete
                (default, and "-o -": standard output, written only once the whole file
                has been checked)
  --crlf        end every line with CR LF, as RFC 4180 has it

A FILE of "-" is standard input; to standard output, it is converted in memory first.

A file that is neither format, or that ends inside a line, is refused with the line
where it fails, and nothing is written.
)";

}  // namespace

std::string TopHelp() { return kTop; }

std::string CommandHelp(CommandKind kind) {
  switch (kind) {
    case CommandKind::kList:
      return kList;
    case CommandKind::kInfo:
      return kInfo;
    case CommandKind::kStage:
      return kStage;
    case CommandKind::kLog:
      return kLog;
    case CommandKind::kStats:
      return kStats;
    case CommandKind::kConvert:
      return kConvert;
    case CommandKind::kTopHelp:
    case CommandKind::kVersion:
      break;
  }
  return kTop;
}

}  // namespace lr51::cli
