#include "files/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "files/quote.h"
#include "files/temporary_names.h"

namespace files {
namespace {

constexpr std::string_view kTemporaryPrefix = ".measdemo-";

// ".measdemo-PID-N": short enough for any file system, and hidden.
void TemporaryName(TTemporaryName& name) {
  static unsigned counter = 0;
  std::snprintf(name.data(), name.size(), "%s%ld-%u", kTemporaryPrefix.data(),
                static_cast<long>(getpid()), counter++);
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The process that a temporary file's name (TemporaryName) names; nullopt for any other name.
std::optional<pid_t> RunOfTemporaryName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return std::nullopt;
  name.remove_prefix(kTemporaryPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view process = name.substr(0, dash);
  if (!AllDigits(process) || !AllDigits(name.substr(dash + 1))) return std::nullopt;
  pid_t run = 0;
  const auto [end, error] = std::from_chars(process.data(), process.data() + process.size(), run);
  if (error != std::errc() || run <= 0) return std::nullopt;
  return run;
}

// The lock decides whether a run still holds its file; the process is asked too, as a run's
// named temporary file exists for a moment before its lock. A process of that number that is
// another program (the number was reused) keeps the file until it ends.
bool ProcessGone(pid_t process) {
  return kill(process, 0) != 0 && errno == ESRCH;
}

constexpr int kNameAttempts = 100;

std::string ErrnoText(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

TFileId IdOf(const struct stat& status) {
  return {status.st_dev, status.st_ino};
}

std::string FolderProblem(const std::string& folder) {
  if (errno == ENOENT) return "the folder " + Quoted(folder) + " does not exist";
  if (errno == ENOTDIR) return Quoted(folder) + " is not a folder";
  return ErrnoText("cannot open the folder " + Quoted(folder));
}

// In a sticky folder (such as /tmp) only the file's owner, the folder's owner or a privileged
// user may replace a file by renaming another over it.
bool StickyFolderKeeps(const struct stat& folder, const struct stat& entry) {
  const uid_t user = geteuid();
  return (folder.st_mode & S_ISVTX) != 0 && user != 0 && entry.st_uid != user &&
         folder.st_uid != user;
}

// The name under which an unnamed temporary file can be linked, without privileges.
std::array<char, 32> ProcPath(int fd) {
  std::array<char, 32> path{};
  std::snprintf(path.data(), path.size(), "/proc/self/fd/%d", fd);
  return path;
}

bool Linkable(int fd) {
  struct stat status {};
  return stat(ProcPath(fd).data(), &status) == 0;
}

bool NoUnnamedFilesHere(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The folder, open for listing and locking where this user may read it, by its path alone
// elsewhere.
int OpenFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::optional<struct statx> AttributesOf(int folder, const char* name, int flags) {
  struct statx status {};
  if (statx(folder, name, flags, STATX_TYPE, &status) != 0) return std::nullopt;
  return status;
}

constexpr std::uint64_t kUnchangeable = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;

const char* Marking(std::uint64_t attributes) {
  return (attributes & STATX_ATTR_IMMUTABLE) != 0 ? "immutable" : "append-only";
}

// Removes the regular file `name` in `folder` if no process holds its lock, and it is the file
// whose lock was taken.
void RemoveIfNobodyHolds(int folder, const char* name) {
  struct stat named {};
  if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return;
  const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  if (fstat(fd, &opened) == 0 && IdOf(opened) == IdOf(named) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    unlinkat(folder, name, 0);
  }
  close(fd);
}

}  // namespace

std::optional<TFileId> RegularFileOpenAt(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return IdOf(status);
}

std::optional<TFileId> FileAt(const char* path) {
  struct stat status {};
  if (stat(path, &status) != 0) return std::nullopt;
  return IdOf(status);
}

OutputFile::~OutputFile() {
  if (named_slot_ >= 0) {
    unlinkat(folder_, TemporarySlot(named_slot_).name.data(), 0);
    ReleaseTemporarySlot(named_slot_);
  }
  if (stream_ != nullptr) {
    std::fclose(stream_);
  } else if (fd_ >= 0) {
    close(fd_);
  }
  if (folder_ >= 0) close(folder_);
}

std::string OutputFile::Check() {
  if (path_.empty()) return "the file name is empty";
  const std::size_t slash = path_.find_last_of('/');
  folder_name_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  if (name_.empty()) return Quoted(path_) + " names a folder, not a file";
  folder_ = OpenFolder(folder_name_);
  if (folder_ < 0) return FolderProblem(folder_name_);
  struct stat folder {};
  if (fstat(folder_, &folder) != 0) return FolderProblem(folder_name_);
  folder_id_ = IdOf(folder);
  const long name_max = fpathconf(folder_, _PC_NAME_MAX);
  if (name_max > 0 && name_.size() > static_cast<std::size_t>(name_max)) {
    return "the name " + Quoted(name_) + " is longer than the " + std::to_string(name_max) +
           " bytes that its folder's file system allows";
  }
  struct stat entry {};
  if (fstatat(folder_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? std::string() : ErrnoText("cannot look at " + Quoted(path_));
  }
  struct stat target {};
  if (fstatat(folder_, name_.c_str(), &target, 0) == 0) {
    if (S_ISDIR(target.st_mode)) return Quoted(path_) + " is a folder";
    // A rename would replace a device, a pipe or a socket rather than write into it.
    if (!S_ISREG(target.st_mode)) return Quoted(path_) + " exists and is not a regular file";
    existing_ = IdOf(target);
    existing_ownership_ = {target.st_mode & 0777, target.st_uid, target.st_gid};
  } else if (errno != ENOENT) {  // a link that leads nowhere is replaced like a file
    return ErrnoText("cannot look at " + Quoted(path_));
  }
  if (StickyFolderKeeps(folder, entry)) {
    return Quoted(path_) + " belongs to another user, in a folder that lets only its owner " +
           "replace it";
  }
  return Unreplaceable();
}

// What keeps the existing entry from being replaced, whatever the permissions say: no rename goes
// over a mount point, removes a file marked immutable or append-only, or removes an entry from a
// folder so marked.
std::string OutputFile::Unreplaceable() const {
  const std::optional<struct statx> entry =
      AttributesOf(folder_, name_.c_str(), AT_SYMLINK_NOFOLLOW);
  const std::optional<struct statx> folder = AttributesOf(folder_, "", AT_EMPTY_PATH);
  if (!entry || !folder) return {};
  if ((entry->stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
    return Quoted(path_) + " is a mount point, which cannot be replaced";
  }
  if ((entry->stx_attributes & kUnchangeable) != 0) {
    return Quoted(path_) + " is marked " + Marking(entry->stx_attributes) +
           ", so it cannot be replaced";
  }
  if ((folder->stx_attributes & kUnchangeable) != 0) {
    return "the folder " + Quoted(folder_name_) + " is marked " + Marking(folder->stx_attributes) +
           ", so " + Quoted(name_) + " in it cannot be replaced";
  }
  return {};
}

bool OutputFile::SameFileAs(const OutputFile& other) const {
  if (folder_id_ == other.folder_id_ && name_ == other.name_) return true;
  return existing_ && other.existing_ && *existing_ == *other.existing_;
}

bool OutputFile::Is(const TFileId& file) const {
  return existing_ && *existing_ == file;
}

std::string OutputFile::Create() {
  std::string error = OpenTemporary();
  if (error.empty()) {
    TakeOwnership();
    // Held until the run ends, when the kernel lets it go however the run ends.
    flock(fd_, LOCK_EX | LOCK_NB);
  }
  // The stream is made now, so that the end of the run needs no new descriptor or buffer.
  if (error.empty() && (stream_ = fdopen(fd_, "wb")) == nullptr) {
    error = ErrnoText("cannot create a file in the folder " + Quoted(folder_name_));
  }
  return error;
}

// A file that will replace another is made private until it has that file's permissions.
mode_t OutputFile::CreationMode() const {
  return existing_ ? 0600 : 0666;
}

std::string OutputFile::OpenTemporary() {
  fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, CreationMode());
  if (fd_ >= 0 && Linkable(fd_)) return {};
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
    return CreateNamed();
  }
  if (NoUnnamedFilesHere(errno)) return CreateNamed();
  return ErrnoText("cannot create a file in the folder " + Quoted(folder_name_));
}

std::string OutputFile::CreateNamed() {
  const int slot = ClaimTemporarySlot();
  if (slot < 0) return "too many output files";
  TNamedTemporary& temporary = TemporarySlot(slot);
  temporary.folder = folder_;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    TemporaryName(temporary.name);
    fd_ = openat(folder_, temporary.name.data(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                 CreationMode());
    if (fd_ >= 0) {
      temporary.used = 1;
      named_slot_ = slot;
      return {};
    }
    if (errno != EEXIST) break;
  }
  std::string error = ErrnoText("cannot create a file in the folder " + Quoted(folder_name_));
  ReleaseTemporarySlot(slot);
  return error;
}

// As editors do: the permissions of the file replaced (without the set-user-ID, set-group-ID and
// sticky bits), its owner and group where this user may give them (root), or else its group
// where this user is in it.
void OutputFile::TakeOwnership() const {
  if (!existing_) return;
  const TOwnership& old = existing_ownership_;
  if (fchown(fd_, old.owner, old.group) != 0) {
    const int group_kept = fchown(fd_, static_cast<uid_t>(-1), old.group);
    static_cast<void>(group_kept);
  }
  const int mode_kept = fchmod(fd_, old.mode);
  static_cast<void>(mode_kept);
}

std::string OutputFile::Write(const TBodyWriter& write_body) {
  std::string error = write_body(stream_);
  // A failed write of the stream says more than what the body writer made of it.
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) error = Failure("cannot write");
  return error;
}

std::string OutputFile::Commit() {
  if (named_slot_ >= 0) {
    std::string error = ReplaceByRename(TemporarySlot(named_slot_).name.data());
    if (error.empty()) {
      ReleaseTemporarySlot(named_slot_);
      named_slot_ = -1;
    }
    return error;
  }
  if (LinkUnder(name_.c_str()) == 0) return {};
  if (errno != EEXIST) return Failure("cannot create");
  TTemporaryName temporary{};
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    TemporaryName(temporary);
    if (LinkUnder(temporary.data()) == 0) {
      std::string error = ReplaceByRename(temporary.data());
      if (!error.empty()) unlinkat(folder_, temporary.data(), 0);
      return error;
    }
    if (errno != EEXIST) break;
  }
  return Failure("cannot create a temporary name for");
}

int OutputFile::LinkUnder(const char* name) const {
  return linkat(AT_FDCWD, ProcPath(fd_).data(), folder_, name, AT_SYMLINK_FOLLOW);
}

std::string OutputFile::ReplaceByRename(const char* temporary) const {
  if (renameat(folder_, temporary, folder_, name_.c_str()) == 0) return {};
  return Failure("cannot replace");
}

std::string OutputFile::Failure(const std::string& what) const {
  return ErrnoText(what + " " + Quoted(path_));
}

bool OutputFile::LockFolder() const {
  return flock(folder_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

void OutputFile::UnlockFolder() const {
  flock(folder_, LOCK_UN);
}

void OutputFile::RemoveAbandonedTemporaryFiles() const {
  const int listing = openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    const std::optional<pid_t> run = RunOfTemporaryName(entry->d_name);
    if (run && ProcessGone(*run)) RemoveIfNobodyHolds(folder_, entry->d_name);
  }
  closedir(entries);
}

// Each lock is asked for again and again rather than waited for in flock, which an interrupt
// request that came just before it could not end.
FolderLocks::FolderLocks(std::span<const OutputFile* const> files, void (*while_waiting)())
    : folders_(OneFilePerFolder(files)) {
  constexpr timespec kPause{0, 1'000'000};
  for (const OutputFile* file : folders_) {
    while (!file->LockFolder()) {
      while_waiting();
      nanosleep(&kPause, nullptr);
    }
  }
}

FolderLocks::~FolderLocks() {
  for (const OutputFile* file : folders_) file->UnlockFolder();
}

std::vector<const OutputFile*> OneFilePerFolder(std::span<const OutputFile* const> files) {
  std::vector<const OutputFile*> folders(files.begin(), files.end());
  std::ranges::sort(folders, {}, &OutputFile::folder_id);
  const auto same_folder = [](const OutputFile* a, const OutputFile* b) {
    return a->folder_id() == b->folder_id();
  };
  folders.erase(std::unique(folders.begin(), folders.end(), same_folder), folders.end());
  return folders;
}

}  // namespace files
