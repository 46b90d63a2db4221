#pragma once
// A text file of UTF-16LE lines, each ending in CR LF, appended one system write per
// line: Tallyscribe's log and Derezarori's export. A crash loses at most the line being
// written; a line the system refuses leaves no trace of itself in the file. The lines
// reach the medium once a second without holding up the thread that writes (LineWriter).

#include <QString>
#include <QStringView>
#include <cstdint>

#include "shell/lines/LineWriter.h"

namespace lr51 {

// How Open treats a file that is there already.
enum class LineFileOpen {
  kCreateOrAppend,  // created when missing, else appended to (Derezarori's export)
  kNewFile,         // created; refused when anything is at the name (Tallyscribe's log)
};

class CLineFile {
 public:
  CLineFile() = default;
  CLineFile(const CLineFile&) = delete;
  CLineFile& operator=(const CLineFile&) = delete;
  ~CLineFile();  // closes as Close() does

  // Full path of the file that Open opens.
  QString fileName;

  // Nothing happens when fileName is empty (the present state is returned). Otherwise a
  // file still open is closed first, then fileName is opened for writing: created when
  // missing (never through a link), or with kCreateOrAppend a file that is there kept as
  // it is and appended to, with no sharing (an advisory exclusive lock: a second
  // CLineFile, in this or another program, cannot open it meanwhile). What is there must
  // be a regular file of this user: a link is never followed, and a device, a pipe or
  // another user's file is refused, since in a folder others may write to any of them can
  // be planted under the name the user picks. 1 on success, 0 on failure, also stored as
  // IsOpen(); OpenError() and OpenProblem() then say why.
  int Open(LineFileOpen how = LineFileOpen::kCreateOrAppend);

  // Why the last Open failed: the system's error number (EEXIST: something is at the
  // name of a new file; ELOOP: the name is a link), or 0 for a file that was refused by
  // what it is or whose it is, and after a successful Open.
  int OpenError() const { return openError; }
  // The same as one English sentence for the user, empty after a successful Open.
  const QString& OpenProblem() const { return openProblem; }

  // Appends `text` and CR LF at the end of the file in one write. False when the line is
  // not in the file: the file is not open (the line is dropped silently, not counted), or
  // the system refused the write or took only part of it (counted in FailedLines; a part
  // is cut off again, so the file ends with the last whole line). The run goes on either
  // way. Call from one thread at a time; it never waits for a sync to the medium.
  bool WriteLine(QStringView text);

  // Syncs the file to the medium (fsync), closes it and checks the close. False when the
  // sync or the close failed now, or any sync failed while it was open (data may be
  // lost). Nothing happens (true) when it is not open. IsOpen() is 0 afterwards.
  bool Close();

  int IsOpen() const { return isOpen; }

  // How the lines are forced to the medium from the next Open on: the system's, unless a
  // test stands in a slow or failing one.
  void SetSync(FileSync rule) { sync = std::move(rule); }

  // Lines refused by the system since the last successful Open; readable from any thread.
  std::uint64_t FailedLines() const { return writer.RefusedWrites(); }
  // Whether a sync to the medium failed since the last successful Open.
  bool SyncFailed() const { return writer.SyncFailed(); }

 private:
  LineWriter writer{LineUnit::kUtf16Le};
  FileSync sync = SystemSync;
  int isOpen = 0;
  int openError = 0;
  QString openProblem;
};

}  // namespace lr51
