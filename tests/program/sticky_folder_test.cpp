// A sticky folder (such as /tmp) lets a file be replaced by its owner, by the folder's owner and by
// root, and by no one else: the run must replace another user's file wherever the system lets it,
// rather than refuse a run that would succeed. Needs root, to act as the other users.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/run_program.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

constexpr uid_t kRoot = 0;
constexpr uid_t kDaemon = 1;
constexpr uid_t kNobody = 65534;

struct TRow {
  const char* what;
  uid_t runner, folder_owner, file_owner;
};

constexpr TRow kRows[] = {
    {"root replaces another user's file in its own folder", kRoot, kRoot, kNobody},
    {"root replaces another user's file in a third user's folder", kRoot, kNobody, kDaemon},
    {"the folder's owner replaces root's file", kNobody, kNobody, kRoot},
    {"the file's owner replaces it in root's folder", kNobody, kRoot, kNobody},
};

// The program run by `user`, through setpriv for any but root.
TRun RunAs(uid_t user, const std::vector<std::string>& args) {
  if (user == kRoot) return RunProgram(MEASDEMO_BINARY, args);
  const std::string id = std::to_string(user);
  std::vector<std::string> command{"--reuid=" + id, "--regid=" + id, "--clear-groups",
                                   MEASDEMO_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/setpriv", command);
}

TEST(StickyFolder, AFileIsReplacedByEachUserThatTheFolderLets) {
  if (geteuid() != kRoot) GTEST_SKIP() << "needs root to act as other users";
  for (const TRow& row : kRows) {
    SCOPED_TRACE(row.what);
    const TempFolder folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    const std::filesystem::path sticky = folder.path() / "sticky";
    std::filesystem::create_directory(sticky);
    ASSERT_EQ(chown(sticky.c_str(), row.folder_owner, row.folder_owner), 0);
    std::filesystem::permissions(sticky, std::filesystem::perms(01777));
    const std::string tone = (sticky / "tone.wav").string();
    std::ofstream(tone) << "old";
    ASSERT_EQ(chown(tone.c_str(), row.file_owner, row.file_owner), 0);
    const TRun run = RunAs(row.runner, {"--screenshot", (sticky / "screen.png").string(), "--wav",
                                        tone, "--clock", "12:34:56.78", "--mute", "--no-wait"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(ReadFileBytes(tone).starts_with("RIFF")) << "the file was not replaced";
    struct stat replaced {};
    ASSERT_EQ(stat(tone.c_str(), &replaced), 0);
    // The replacement keeps the old owner where the runner may give it that owner: root may.
    EXPECT_EQ(replaced.st_uid, row.runner == kRoot ? row.file_owner : row.runner);
    const std::vector<std::string> left{"screen.png", "tone.wav"};
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(sticky)) {
      entries.push_back(entry.path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, left);
  }
}

}  // namespace
