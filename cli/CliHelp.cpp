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
  log LIMIT [STAGE] [--every T] [--reconnect] [--dark] [-o FILE] [--crlf]
                            every reading as CSV (UTF-8), or a row per interval of T
  stats LIMIT [STAGE] [--reconnect] [--dark] [--json | --crlf]
                            count, min, max, mean, standard deviation, peak to peak and
                            saturated readings, per stage
  dark [--samples N] [--yes]
                            the reading of each stage with the sensor covered, stored for
                            log --dark and stats --dark
  convert FILE [-o FILE] [--crlf]
                            a Tallyscribe log or Derezarori export as UTF-8 CSV for spreadsheets
  plot FILE -o PICTURE [--histogram]
                            a picture (PNG or SVG) of an lr51 log, a Tallyscribe log or a
                            Derezarori export
  serve [--listen ADDR:PORT] [STAGE] [--reconnect] [--dark]
                            measure without pause and answer Prometheus on /metrics
  help [COMMAND]            this help, or the command's

LIMIT is --samples N, --time T or --continuous; STAGE is --stage K or --auto-range.

Options, before or after the command:
  -h, --help                the command's help (also: lr51 help COMMAND), else this one
  -V, --version             the version of lr51
  --serial HEX              the instrument to use when several are connected (see lr51
                            list); for list, info, stage, log, stats, dark and serve

CSV lines end with a line feed; --crlf ends them with CR LF, as RFC 4180 has it. A FILE
of "-" is standard output (for -o) or standard input (for convert).

Exit status: 0 on success, also when the reader of standard output went away; 1 when the
instrument, the run or a file failed (also a run that lost reports on their way to lr51);
2 for a command line that cannot be carried out;
3 when a run of log or stats went as asked but holds saturated readings (65535, the top
of the range); 130 when Ctrl-C (SIGINT) cut a run with a limit or any other step short,
143 for SIGTERM, 129 for SIGHUP; a continuous run that a signal ends ends with 0 (3).
1 and the signal's status win over 3.
Messages go to standard error as one line each, beginning with "lr51: ".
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
    R"(Usage: lr51 log (--samples N | --time T | --continuous) [--stage K | --auto-range]
                [--every T] [--reconnect] [--dark] [-o FILE] [--crlf] [--serial HEX]

Writes every reading as CSV (RFC 4180 fields, UTF-8, a line feed after every line) with
the header
  utc_time,elapsed_s,index,stage,value,saturated
  utc_time    when the reading arrived, UTC, ISO 8601 with milliseconds
  elapsed_s   seconds since the run's first reading, from a monotonic clock
  index       0 for the first reading
  stage       the stage (0..5) the instrument reported with it; empty if none
  value       the raw reading, 0..65535
  saturated   1 for a reading at the top of the range (65535), else 0
and, in this order, the columns the options below add: corrected (--dark), level
(--auto-range), gap_s (--reconnect), dark_record (--dark).

  --samples N   stop after N readings (1 to 10^15)
  --time T      the readings the instrument made within T of the first (each where the
                report period puts it, also when it arrives late): T in seconds, or
                with a unit: 500ms, 30s, 2min, 1h
  --continuous  until Ctrl-C
  --stage K     switch to stage K first; the run starts with the first reading taken
                at stage K
  --auto-range  choose the stage as the light goes: one stage down at a saturated
                reading, one up when every reading has stayed below 40000 / the step to
                the next stage's factor (4000 for a step of 10) for 0.25 s; after each
                switch the 200 reports that still settle are dropped. The run starts at
                the instrument's stage. Adds the column level: the value divided by the
                factor of its stage (10^3 to 10^8, from the instrument's stage table), a
                light level relative to the instrument that runs on across the stages;
                it is no physical unit, the instrument has no calibration
  --every T     a row per interval of T (1ms or more) instead of one per reading, for
                each stage seen in the interval:
                  utc_time,elapsed_s,stage,count,min,max,mean,stddev,saturated
                the interval's start, then the figures of all of its readings (stddev
                of a sample, empty for one reading); level is the mean's; last, after
                the columns the options add, dropped: on the interval's first row the
                reports lost on their way to lr51 in it (empty where the platform
                cannot know: hidraw drops without a word). An interval without readings
                has no row
  --reconnect   when the instrument goes away (unplugged, or no reading for 1 s), wait
                for the one with the same serial number to come back, set the stage it
                had, drop the 200 settling reports and go on into the same output. Adds
                the column gap_s: on the first row after each return, the seconds the
                instrument was away (the time from the reading before). Each return is
                also one line on standard error with that length. Ctrl-C ends the wait
                as it ends the run; a time limit runs on meanwhile
  --dark        subtract the newest dark record of the instrument (see lr51 dark) from
                each reading, by its stage. Adds the column corrected (the value less the
                dark reading, three decimals; level is of it) and dark_record, the
                record's name (dark-SERIAL-TIME.json) on the first row; with --every,
                min, max and mean are of the corrected values
  -o FILE       write to FILE, which must not exist yet (default, and "-o -":
                standard output)
  --crlf        end every line with CR LF, as RFC 4180 has it
  --serial HEX  the instrument to use when several are connected (see lr51 list)

Progress is shown on standard error when it is a terminal. Ctrl-C ends the run after a
complete last line. If the instrument goes away (without --reconnect), every reading
received is kept and the exit status is 1. A run that fails before its first reading
leaves no file. Saturated readings are counted in one line on standard error at the
end, and a run that went as asked ends with status 3 when it holds any. Reports lost on
their way to lr51 during the run (its queue full; the virtual bus knows, hidraw does
not) are counted in one line on standard error, and the exit status is 1.
)";

constexpr char kStats[] =
    R"(Usage: lr51 stats (--samples N | --time T) [--stage K | --auto-range] [--reconnect]
                  [--dark] [--json | --crlf] [--serial HEX]

Reads as lr51 log does and prints, as CSV, one row per stage seen:
  stage,count,min,max,mean,stddev,peak_to_peak,saturated
The standard deviation is that of a sample (n - 1), empty for a single reading; mean and
standard deviation have three decimals. saturated counts the readings at the top of the
range (65535). Readings whose report names no stage are counted in a last row with an
empty stage.

  --samples N, --time T, --stage K, --auto-range, --reconnect
                as for lr51 log; each return of the instrument is one line on standard
                error with the time it was away
  --dark        the figures of the readings less the newest dark record of the
                instrument (see lr51 dark), by stage; min, max and peak to peak then have
                three decimals, and each row ends with the columns dark (the reading
                subtracted) and dark_record (the record's name)
  --json        one JSON object instead: the instrument's "serialNumber", with --dark
                its "darkRecord", and "stages", a row each with "stage" (null for no
                stage), "count", "min", "max", "mean", "stddev" (null for a single
                reading), "peakToPeak", "saturated" and with --dark "dark", the mean and
                the standard deviation in full; with --reconnect "gaps", the seconds the
                instrument was away each time; and "droppedReports", the reports lost on
                their way to lr51 during the run (null where the platform cannot know)
  --crlf        end every line of the CSV with CR LF, as RFC 4180 has it
  --serial HEX  the instrument to use when several are connected (see lr51 list)

Exit status 3 when the run went as asked but holds saturated readings.
)";

constexpr char kDark[] = R"(Usage: lr51 dark [--samples N] [--yes] [--serial HEX]

Measures the dark reading of each stage: asks for the sensor to be covered and waits for
Enter, then for each stage 0 to 5 switches to it, drops the 200 reports that still
settle and takes N readings (default 1000); the instrument then goes back to the stage
it had. The mean of each stage is stored with the date, never replacing a record, as
  $XDG_CONFIG_HOME/lumenrider51/dark-SERIAL-YYYYMMDDTHHMMSSZ.json
(~/.config/lumenrider51/ where XDG_CONFIG_HOME is not set), a JSON object with
"serialNumber", "measured" (UTC) and "stages", each with "stage", "count", "mean" and
"stddev". lr51 log and lr51 stats subtract the newest record of the instrument when
asked to (see lr51 log --help).

  --samples N   the readings of each stage (1 to 1000000; default 1000)
  --yes         the sensor is covered: measure without asking
  --serial HEX  the instrument to use when several are connected (see lr51 list)

A stage that saturates (65535) with the sensor covered is no dark reading: nothing is
stored and the exit status is 1. Ctrl-C cancels (status 130) and stores nothing.
)";

constexpr char kConvert[] = R"(Usage: lr51 convert FILE [-o OUT] [--crlf]

Turns a Tallyscribe log or a Derezarori export (UTF-16LE, CR LF) into CSV in UTF-8
(RFC 4180 fields, a line feed after every line), which spreadsheets open as they are.
Every line is checked as lr51 plot reads it, then kept as it stands: only the encoding,
the separator and the line end change:
  Tallyscribe log     line 1, the stage (0 to 5), stays one field; "14:05:09.042;1234" (a
                      time of day and a reading from 0 to 65535) becomes 14:05:09.042,1234
  Derezarori export   the quoted fields (value, count, time stamp, share) stay quoted,
                      both tables of a file saved twice stay

  -o OUT        write to OUT, which must not exist yet; OUT appears only when complete
                (default, and "-o -": standard output, written only once the whole file
                has been checked)
  --crlf        end every line with CR LF, as RFC 4180 has it

A FILE of "-" is standard input; to standard output, it is converted first into a file
without a name in TMPDIR (default /tmp), so that a long input takes little memory.

A file that is neither format, or that ends inside a line, is refused with the line
where it fails, and nothing is written.
)";

constexpr char kPlot[] = R"(Usage: lr51 plot FILE -o PICTURE [--histogram]

Draws a file as a picture, without a display: PNG or SVG, as the name PICTURE ends
(.png, .svg). FILE is an lr51 log (a row per reading, or per interval), a Tallyscribe
log or a Derezarori export:
  a log           its readings over time (raw counts, or the level where the log has
                  that column, on a logarithmic axis); the time since the first reading
                  in s, min or h. Where the instrument was away (gap_s), or no reading
                  came for ten times the usual interval and long enough to be seen, the
                  line breaks and the gap is shaded with its length. Rows per interval
                  show the mean and a band from min to max
  a Derezarori    the histogram it holds (the last table of a file saved twice):
  export          the readings of each raw value
The title names the file and the date of its first reading (a Tallyscribe log holds
times only: its date is that of its name, as Tallyscribe names it, or else of the file).

  -o PICTURE    the picture to write, which must not exist yet
  --histogram   for a log: the histogram of its values (counts of each raw value, or of
                bins of them) instead of the readings over time
)";

constexpr char kServe[] =
    R"(Usage: lr51 serve [--listen ADDR:PORT] [--stage K | --auto-range] [--reconnect]
                  [--dark] [--serial HEX]

Measures without pause, as a continuous lr51 log does, and answers GET /metrics in the
text format of Prometheus (and / with a page that links there), until Ctrl-C or SIGTERM.
Every sample carries the instrument's serial number (label serial) and, where lr51-sim
serves it, simulated="true":
  lr51_readings_total, lr51_saturated_readings_total
                readings taken, and of them at the top of the range (counters)
  lr51_dropped_reports_total
                reports the platform dropped because they were not read in time, where
                it can tell (hidraw cannot: it drops them without a word)
  lr51_instrument_present
                1, or 0 while --reconnect waits for the instrument to come back
  lr51_stage, lr51_last_value
                the stage and the raw value of the last reading; with --dark also
                lr51_last_corrected, with --auto-range lr51_last_level
  lr51_value    a summary of the readings: quantile 0 and 1 the smallest and the
                largest since the last scrape, _count and _sum since the start (the
                count and mean since the last scrape: idelta(lr51_value_count) and
                idelta(lr51_value_sum) / idelta(lr51_value_count)); with --dark it is
                lr51_corrected, of the corrected values, with --auto-range lr51_level
  lr51_build_info
                1, with the version of lr51 as the label version
The smallest and the largest are of the readings since the scrape before, whoever
scraped: give the instrument one Prometheus, or read them from one.

  --listen ADDR:PORT
                where to answer (default 127.0.0.1:9851, this machine only): an IPv4
                address, an IPv6 address in brackets, or a PORT alone on 127.0.0.1;
                0.0.0.0:9851 answers every network this machine is on. Port 0 takes a
                free one; the line on standard error at the start names it
  --stage K, --auto-range, --reconnect, --dark
                as for lr51 log; each return of the instrument is one line on standard
                error with the time it was away
  --serial HEX  the instrument to use when several are connected (see lr51 list)

A port in use, or an address that is not this machine's, is refused with one line and
status 1 before the instrument is opened. Exit status as for a continuous lr51 log: 0
after Ctrl-C or SIGTERM, 3 when it took saturated readings, 1 when the instrument went
away (without --reconnect) or failed.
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
    case CommandKind::kDark:
      return kDark;
    case CommandKind::kPlot:
      return kPlot;
    case CommandKind::kServe:
      return kServe;
    case CommandKind::kTopHelp:
    case CommandKind::kVersion:
      break;
  }
  return kTop;
}

}  // namespace lr51::cli
