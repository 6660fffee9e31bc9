// Output files written whole or not at all, with every check that can be made before the run
// made before it.
//
// An OutputFile is checked (Check) and given its temporary file (Create) at start-up, so that a
// file that cannot be written is known before anything runs. The temporary file lies in the
// target's folder: an unnamed one (O_TMPFILE) where the file system has them, which nothing, not
// even SIGKILL, can leave behind; elsewhere a hidden named one, which the destructor and
// DiscardTemporaryFiles remove. At the end the body is written into it (Write), and Commit gives
// it the target's name: a link where the target does not exist, a link under a temporary name and
// a rename over the target where it does. The kernel has no call that puts an unnamed file in the
// place of an existing one, so that temporary name is there for an instant, which SIGKILL can
// hit; every temporary file is locked (flock) by its run for as long as the run lasts, so that a
// later run can tell one that nobody holds any more and remove it
// (RemoveAbandonedTemporaryFiles). New files get the mode 0666 less the umask; a file that
// replaces another gets its permissions, and its owner and group as far as this user may give
// them away.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace files {

// Writes the body of a file to an open stream; returns an error text, empty on success.
using TBodyWriter = std::function<std::string(std::FILE*)>;

// A file's identity on the machine.
struct TFileId {
  dev_t Device;
  ino_t Inode;
  auto operator<=>(const TFileId&) const = default;
};

// The regular file that `fd` is open on; nullopt for a pipe, a terminal, a device or a closed fd.
std::optional<TFileId> RegularFileOpenAt(int fd);

// The file at `path`, following links; nullopt if there is none.
std::optional<TFileId> FileAt(const char* path);

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Why the file could not be written or put in place, as far as that can be told without
  // creating anything: an empty name, a missing folder, a name too long for the file system, a
  // folder or a non-regular file in the way, a file that a sticky folder keeps for its owner, a
  // mount point, a file marked immutable or append-only or one in a folder so marked. Empty if
  // nothing stands in the way. Every path in the text is quoted (quote.h).
  std::string Check();
  // With both checked: whether the two name one file, as the same name in the same folder, or as
  // two names of one existing file.
  bool SameFileAs(const OutputFile& other) const;
  // With this checked: whether the target exists and is `file`.
  bool Is(const TFileId& file) const;
  // With this checked: whether the target exists (and would be replaced).
  bool Exists() const { return existing_.has_value(); }

  // Creates the temporary file; an error text (the folder does not take new files), or empty.
  std::string Create();
  // Writes the body into the temporary file; an error text, or empty.
  std::string Write(const TBodyWriter& write_body);
  // Puts the written file in place under the target's name; an error text, or empty.
  std::string Commit();

  // With this checked: the identity of the target's folder.
  const TFileId& folder_id() const { return folder_id_; }
  // Tries to take the advisory lock (flock) on the target's folder; false while another process
  // holds it. A folder that cannot be locked (one this user may not list, a file system without
  // locks) counts as taken.
  bool LockFolder() const;
  void UnlockFolder() const;
  // Removes the hidden temporary files in the target's folder whose runs are gone: named as this
  // program names them, regular files, not locked, and of a process that does not exist.
  void RemoveAbandonedTemporaryFiles() const;

  const std::string& path() const { return path_; }

 private:
  // The permissions, owner and group of the file that the target names now.
  struct TOwnership {
    mode_t mode;
    uid_t owner;
    gid_t group;
  };

  std::string Unreplaceable() const;
  mode_t CreationMode() const;
  std::string OpenTemporary();
  std::string CreateNamed();
  void TakeOwnership() const;
  int LinkUnder(const char* name) const;
  std::string ReplaceByRename(const char* temporary) const;
  std::string Failure(const std::string& what) const;

  std::string path_;
  std::string folder_name_;          // the path up to the last slash, "." without one
  std::string name_;                 // the last component of the path
  int folder_ = -1;                  // the target's folder, for every *at call and its lock
  TFileId folder_id_{};              // with name_: the target's identity as a name
  std::optional<TFileId> existing_;  // the file that the target names now, if any
  TOwnership existing_ownership_{};  // with existing_
  int fd_ = -1;                      // the temporary file
  std::FILE* stream_ = nullptr;      // on fd_
  int named_slot_ = -1;              // for a named temporary file: its slot in the registry
};

// The advisory locks on the folders of a set of output files, held while they are put in place:
// runs that put files into the same folders do so one after another, so that each run's set
// lands whole. The locks are taken in the order of the folders' identities, so that no two runs
// ever wait for each other.
class FolderLocks {
 public:
  // Waits for each lock, calling `while_waiting` now and then (which may end the program).
  FolderLocks(std::span<const OutputFile* const> files, void (*while_waiting)());
  ~FolderLocks();
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

 private:
  std::vector<const OutputFile*> folders_;  // one file of each folder
};

// One file of each folder that `files` lie in, in the order of the folders' identities.
std::vector<const OutputFile*> OneFilePerFolder(std::span<const OutputFile* const> files);

}  // namespace files
