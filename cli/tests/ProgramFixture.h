#pragma once
// lr51 and lr51-sim run as programs, as a script runs them: the processes, and the test
// fixture of one lr51-sim serving on the test's own runtime folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <regex>
#include <thread>

#include "cli/testing/CliHarness.h"
#include "devicelib/SettlingReads.h"

extern char** environ;

namespace lr51::cli {

using namespace std::chrono_literals;

struct Process {
  pid_t pid = -1;
  std::string outPath;
  std::string errPath;
};

// Standard input is /dev/null, or `in` where given.
inline Process Start(const std::vector<std::string>& args, const std::string& outPath,
                     const std::string& errPath, int in = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) {
    posix_spawn_file_actions_adddup2(&actions, in, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The file-size signal as a fresh program has it, whatever this test program did to it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  Process p{-1, outPath, errPath};
  const int rc = posix_spawn(&p.pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << args[0];
  return p;
}

// Standard output into a pipe whose reading end is returned in `readFd`.
inline Process StartIntoPipe(const std::vector<std::string>& args, int& readFd,
                             const std::string& errPath) {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Process p{-1, "", errPath};
  const int rc = posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << args[0];
  close(fds[1]);
  readFd = fds[0];
  return p;
}

inline int Wait(Process& p) {
  int status = 0;
  if (p.pid > 0) waitpid(p.pid, &status, 0);
  p.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// What the reader of one interface took: every report, and of them those taken by reads
// that did not wait (dropped before a command or a run).
struct Reads {
  std::string path;
  std::uint64_t read = 0;
  std::uint64_t withoutWaiting = 0;
};

// One lr51-sim serving on the test's own runtime folder, stopped (and its statistics
// read) at the end.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1); }
  void TearDown() override {
    if (sim_.pid > 0) {
      kill(sim_.pid, SIGINT);
      Wait(sim_);
    }
  }

  void StartSim(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {LR51_SIM_PROGRAM, "--stats", "--light-level", "20"};
    args.insert(args.end(), options.begin(), options.end());
    sim_ = Start(args, folder_ / "sim.out", folder_ / "sim.err");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(sim_.outPath).find("ready") != std::string::npos; }))
        << ReadFile(sim_.errPath);
  }

  // Ends the service; what each streamed interface's reader took, as the service counted
  // it, in the order the interfaces were opened.
  std::vector<Reads> StopSimAndCountReads() {
    kill(sim_.pid, SIGINT);
    Wait(sim_);
    const std::string text = ReadFile(sim_.outPath);
    const std::regex line(
        R"(lr51-sim: (\S+): \d+ reports made, .*, (\d+) read \((\d+) without waiting\))");
    std::vector<Reads> all;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
      all.push_back({(*it)[1], std::stoull((*it)[2]), std::stoull((*it)[3])});
    }
    return all;
  }

  // The measurement interface that read the most.
  Reads StopSimAndCountRead() {
    Reads most;
    for (const Reads& r : StopSimAndCountReads()) {
      if (r.path.ends_with("MI_00") && r.read >= most.read) most = r;
    }
    return most;
  }

  CliResult Lr51(std::vector<std::string> args) {
    args.insert(args.begin(), LR51_PROGRAM);
    Process p = Start(args, folder_ / "lr51.out", folder_ / "lr51.err");
    CliResult r;
    r.status = Wait(p);
    r.out = ReadFile(p.outPath);
    r.err = ReadFile(p.errPath);
    return r;
  }

  Process StartLr51(std::vector<std::string> args) {
    args.insert(args.begin(), LR51_PROGRAM);
    return Start(args, folder_ / "run.out", folder_ / "run.err");
  }

  TempFolder folder_;
  Process sim_;
};

}  // namespace lr51::cli
