// How lr51, lr51-plot and lr51-sim end: on SIGINT, SIGTERM and SIGHUP in every phase,
// within about one read bound, with the status of the signal and no temporary file; a
// helper that never outlives lr51; and a file-size limit that is a refused write, told in
// words, for every command.

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/prctl.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/tests/ProgramFixture.h"
#include "devicelib/system/InstrumentLock.h"

namespace lr51::cli {
namespace {

using std::chrono::steady_clock;

// About one read bound: what the user waits after a signal, at most.
constexpr auto kBound = 1000ms;

// The exit status of `p` if it ends within `bound`; otherwise it is killed and none.
std::optional<int> EndsWithin(Process& p, std::chrono::milliseconds bound) {
  const auto deadline = steady_clock::now() + bound;
  int status = 0;
  while (waitpid(p.pid, &status, WNOHANG) == 0) {
    if (steady_clock::now() > deadline) {
      kill(p.pid, SIGKILL);
      Wait(p);
      return std::nullopt;
    }
    std::this_thread::sleep_for(1ms);
  }
  p.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> TemporaryFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".lr51-")) found.push_back(entry.path());
  }
  return found;
}

std::string FirstLine(const std::string& path) {
  const std::string text = ReadFile(path);
  return text.substr(0, text.find('\n'));
}

// The child of `pid` that runs lr51-plot, or -1.
pid_t PlotHelperOf(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  std::istringstream children(ReadFile(base + "/task/" + std::to_string(pid) + "/children"));
  for (pid_t child = 0; children >> child;) {
    if (FirstLine("/proc/" + std::to_string(child) + "/comm") == "lr51-plot") return child;
  }
  return -1;
}

// Whether the main thread of `pid` waits in a read of standard input.
bool ReadsStandardInput(pid_t pid) {
  return ReadFile("/proc/" + std::to_string(pid) + "/syscall").starts_with("0 0x0 ");
}

// Whether another process holds the file's lock (lr51 waiting for the instrument's lock
// holds the turn).
bool LockedByAnother(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

// A log of lr51 for lr51 plot to draw.
void WriteLog(const std::string& path, int rows) {
  std::string text = "utc_time,elapsed_s,index,stage,value,saturated\n";
  char line[96];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(line, sizeof line, "2025-03-07T13:05:09.042Z,%d.%06d,%d,2,%d,0\n", i / 1000,
                  (i % 1000) * 1000, i, 1000 + i % 700);
    text += line;
  }
  WriteFile(path, text);
}

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    close(read);
    close(write);
  }
};

class SignalEndTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  }
};

// Each phase of a command, ended by each signal: within the bound, with the signal's
// status and what the phase says, and no temporary file anywhere in the test's folder.
// The phases that cannot look at a stop request end at once; before, the program went on
// as if nothing had come (a read of standard input for ever, the lock for its whole wait,
// lr51-plot with its blocked mask until it had drawn) and ended with 130 or 1.
TEST_F(SignalEndTest, EveryPhaseEndsOnEachSignalWithItsStatusAndNoTemporaryFile) {
  StartSim({"--rate", "4000"});
  WriteLog(folder_ / "plotted.csv", 20000);
  struct Phase {
    const char* name;
    std::vector<std::string> args;  // lr51's; `service`: a command line of its own
    bool service = false;
    std::function<bool(pid_t)> ready;  // the program is in the phase
    std::string err;                   // what it says, a regular expression
    std::string gone;                  // a file the phase leaves no trace of
  };
  Pipe input;  // standard input that never brings anything
  const std::string run = folder_ / "run.csv";
  const std::string converted = folder_ / "converted.csv";
  const std::string picture = folder_ / "plotted.png";
  const std::string socket = folder_ / "own.sock";
  const std::string turn = InstrumentLockTurnPath(u"FFFF0001");
  std::optional<InstrumentLock> held;
  pid_t helper = -1;
  const Phase phases[] = {
      {"a run",
       {"log", "--samples", "100000000", "-o", run},
       false,
       [&](pid_t) { return CsvLines(ReadFile(run)).size() > 100; },
       "lr51: interrupted after \\d+ readings of 100000000 \\(kept in " + run + "\\)\n",
       ""},
      {"a file read from standard input",
       {"convert", "-", "-o", converted},
       false,
       ReadsStandardInput,
       "",
       converted},
      {"the instrument's lock waited for",
       {"info"},
       false,
       [&](pid_t) { return LockedByAnother(turn); },
       "",
       ""},
      {"a picture drawn",
       {"plot", folder_ / "plotted.csv", "-o", picture},
       false,
       [&](pid_t pid) {
         // Held there: lr51 must pass the signal on.
         helper = PlotHelperOf(pid);
         return helper > 0 && kill(helper, SIGSTOP) == 0;
       },
       "lr51: interrupted; no picture was written\n",
       picture},
      {"Enter waited for",
       {"dark"},
       false,
       [&](pid_t) { return ReadFile(folder_ / "phase.err").find("Enter") != std::string::npos; },
       "lr51: cover the sensor of instrument FFFF0001, then press Enter \\(Ctrl-C to cancel\\)\n"
       "lr51: cancelled; nothing was measured\n",
       ""},
      {"lr51-sim serving",
       {LR51_SIM_PROGRAM, "--socket", socket},
       true,
       [&](pid_t) { return ReadFile(folder_ / "phase.out").find("ready") != std::string::npos; },
       "",
       socket},
  };
  for (const Phase& phase : phases) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(phase.name) + ", signal " + std::to_string(signal));
      std::filesystem::remove(run);
      if (std::string(phase.name) == "the instrument's lock waited for") {
        held.emplace(InstrumentLock::Take(u"FFFF0001", 0ms));
        ASSERT_TRUE(held->Held());
      }
      std::vector<std::string> args = phase.args;
      if (!phase.service) args.insert(args.begin(), LR51_PROGRAM);
      Process p = Start(args, folder_ / "phase.out", folder_ / "phase.err", input.read);
      ASSERT_TRUE(WaitFor([&] { return phase.ready(p.pid); })) << ReadFile(p.errPath);
      const auto signalled = steady_clock::now();
      kill(p.pid, signal);
      const std::optional<int> status = EndsWithin(p, 3 * kBound);
      const auto took = steady_clock::now() - signalled;
      held.reset();
      ASSERT_TRUE(status) << "still running after 3 s";
      EXPECT_LT(took, kBound);
      EXPECT_EQ(*status, 128 + signal);
      const std::string err = ReadFile(p.errPath);
      EXPECT_TRUE(std::regex_match(err, std::regex(phase.err))) << err;
      EXPECT_EQ(TemporaryFilesIn(folder_.Path()), std::vector<std::string>{});
      if (!phase.gone.empty()) {
        EXPECT_FALSE(std::filesystem::exists(phase.gone));
      }
      if (phase.service) {
        EXPECT_TRUE(ReadFile(p.outPath).ends_with("lr51-sim: stopped\n"));
      }
      if (phase.args[0] == "log") {
        const std::string text = ReadFile(run);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << "the file ends inside a line";
      }
      if (helper > 0) {
        EXPECT_NE(kill(helper, 0), 0) << "lr51-plot lives on";
      }
      helper = -1;
    }
  }
}

// lr51-plot ends with lr51 however lr51 ends, also by SIGKILL, and leaves no temporary
// file: it took its picture to the end and lived on as an orphan before.
TEST_F(SignalEndTest, ThePlotHelperEndsWithLr51) {
  // Orphans become this test's children, so that their end can be seen.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  WriteLog(folder_ / "plotted.csv", 20000);
  const std::string picture = folder_ / "plotted.png";
  Process lr51 = StartLr51({"plot", folder_ / "plotted.csv", "-o", picture});
  pid_t helper = -1;
  // Held until lr51 is gone, so that the drawing cannot end first.
  ASSERT_TRUE(WaitFor([&] {
    helper = PlotHelperOf(lr51.pid);
    return helper > 0 && kill(helper, SIGSTOP) == 0;
  }));
  kill(lr51.pid, SIGKILL);
  EXPECT_EQ(Wait(lr51), 128 + SIGKILL);
  kill(helper, SIGCONT);
  Process orphan{helper, "", ""};
  const std::optional<int> status = EndsWithin(orphan, kBound);
  ASSERT_TRUE(status) << "lr51-plot lives on";
  EXPECT_EQ(*status, 128 + SIGTERM);
  EXPECT_FALSE(std::filesystem::exists(picture));
  EXPECT_EQ(TemporaryFilesIn(folder_.Path()), std::vector<std::string>{});
}

// Under a file-size limit every command that writes a file is refused the write (EFBIG),
// says so in one line and leaves no temporary file; standard output that is a file ends
// with its last whole line and the line says how many readings it holds. Before, SIGXFSZ
// ended lr51 dark, convert -o and log without a word (status 153), lr51 plot said "ended
// by signal 25", and the temporary files stayed.
TEST_F(SignalEndTest, AFileSizeLimitIsARefusedWriteToldForEveryCommand) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/prlimit";
  StartSim({"--rate", "4000", "--light-level", "0"});  // the sensor covered, for lr51 dark
  std::string log = "2\r\n";
  for (int i = 0; i < 200; ++i) log += "14:05:09.042;" + std::to_string(1000 + i) + "\r\n";
  std::string utf16;
  for (const char c : log) utf16 += std::string{c, '\0'};
  WriteFile(folder_ / "tallyscribe.csv", utf16);
  WriteLog(folder_ / "plotted.csv", 2000);
  const std::string records = folder_ / "config/lumenrider51";
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string limit;  // bytes
    std::string err;    // a regular expression
    std::string gone;   // a file that is not there afterwards
  };
  const Row rows[] = {
      {"dark",
       {"dark", "--yes", "--samples", "10"},
       "200",
       "lr51: cannot write " + records + "/dark-FFFF0001-\\d{8}T\\d{6}Z\\.json: File too large\n",
       ""},
      {"convert",
       {"convert", folder_ / "tallyscribe.csv", "-o", folder_ / "converted.csv"},
       "1000",
       "lr51: cannot write " + folder_ / "converted.csv" + ": File too large\n",
       folder_ / "converted.csv"},
      {"plot",
       {"plot", folder_ / "plotted.csv", "-o", folder_ / "plotted.png"},
       "1000",
       "lr51: cannot write " + folder_ / "plotted.png" + ": File too large\n",
       folder_ / "plotted.png"},
      {"log to standard output",
       {"log", "--samples", "100000"},
       "65536",
       "lr51: cannot write to standard output: File too large; stopped after \\d+ readings "
       "\\((\\d+) of them written\\)\n",
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"/usr/bin/prlimit", "--fsize=" + row.limit, LR51_PROGRAM};
    args.insert(args.end(), row.args.begin(), row.args.end());
    Process p = Start(args, folder_ / "row.out", folder_ / "row.err");
    EXPECT_EQ(Wait(p), 1);
    const std::string err = ReadFile(p.errPath);
    std::smatch said;
    EXPECT_TRUE(std::regex_match(err, said, std::regex(row.err))) << err;
    EXPECT_EQ(TemporaryFilesIn(folder_.Path()), std::vector<std::string>{});
    if (!row.gone.empty()) {
      EXPECT_FALSE(std::filesystem::exists(row.gone));
    }
    if (std::string(row.name) == "dark") {
      EXPECT_TRUE(!std::filesystem::exists(records) || std::filesystem::is_empty(records))
          << "a record was stored";
    }
    if (std::string(row.name) == "log to standard output" && said.size() == 2) {
      const std::string text = ReadFile(p.outPath);
      ASSERT_FALSE(text.empty());
      EXPECT_EQ(text.back(), '\n') << "the file ends inside a line";
      EXPECT_GT(text.size(), 65536u - 100) << "less than what fitted";
      EXPECT_EQ(CsvLines(text).size() - 1, std::stoull(said[1])) << "the count is not the file's";
    }
  }
}

}  // namespace
}  // namespace lr51::cli
