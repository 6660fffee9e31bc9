// Output files: every check made before anything is created, the identity of a file under its
// different names, and a commit that puts the whole file in place with the usual mode (or the
// mode of the file it replaces) or leaves nothing at all.
#include "files/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "helpers/run_program.h"
#include "helpers/write_output_file.h"

namespace {

namespace fs = std::filesystem;
using files::OutputFile;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::Text;

// Adding or removing a name changes a folder's modification time, so comparing it reveals even a
// file that was created and deleted again.
std::timespec ModificationTime(const fs::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mtim;
}

// The templates behind EXPECT_EQ would not find an operator in this unnamed namespace, so the test
// compares inside EXPECT_TRUE.
bool operator==(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folder of the tests below: a file, a sub-folder, a link to the file, a link that leads
// nowhere and a link that leads to itself.
void Furnish(const TempFolder& folder) {
  std::ofstream(folder / "existing.csv") << "old";
  fs::create_directory(folder / "sub");
  fs::create_symlink(folder / "existing.csv", folder / "link.csv");
  fs::create_symlink(folder / "nowhere", folder / "dangling.csv");
  // Following this link never ends, so looking at its target fails with an error that is not "does
  // not exist".
  fs::create_symlink(folder / "loop.csv", folder / "loop.csv");
}

TEST(OutputFileCheck, NamesWhatStandsInTheWayAndCreatesNothing) {
  const TempFolder folder;
  Furnish(folder);
  const std::vector<std::string> before = folder.Entries();
  // Taken after Furnish, whose own new entries change the time.
  const std::timespec mtime = ModificationTime(folder.path());
  struct TCase {
    std::string path;
    const char* check;   // part of Check's problem; empty: none
    const char* create;  // part of Create's problem, after a clean check; empty: none
  };
  // The rows without a problem include a link that leads nowhere and a name of exactly 255 bytes;
  // one byte more is refused. /proc passes Check and fails only in Create, since it is a folder in
  // which no file can be made.
  const TCase cases[] = {
      {folder / "new.png", "", ""},
      {folder / "existing.csv", "", ""},
      {folder / "link.csv", "", ""},
      {folder / "dangling.csv", "", ""},
      {folder / std::string(255, 'n'), "", ""},
      {"", "the file name is empty", ""},
      {folder / "missing/new.png", "missing' does not exist", ""},
      {folder / "missing/deeper/new.png", "deeper' does not exist", ""},
      {folder / "existing.csv/new.png", "existing.csv' is not a folder", ""},
      {folder / "sub", "sub' is a folder", ""},
      {folder / "sub/", "sub/' names a folder, not a file", ""},
      {folder / "sub/.", "is a folder", ""},
      {folder / "sub/..", "is a folder", ""},
      {folder / std::string(256, 'n'), "longer than the 255 bytes", ""},
      {folder / "loop.csv", "cannot look at", ""},
      {"/dev/null", "'/dev/null' exists and is not a regular file", ""},
      {"/proc/new.png", "", "cannot create a file in the folder '/proc'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    // The object dies at the end of each round without a commit, so whatever Create made has to
    // vanish with it.
    OutputFile file(c.path);
    const std::string check = file.Check();
    if (*c.check != '\0') {
      EXPECT_NE(check.find(c.check), std::string::npos) << check;
      // Create is called only after a clean Check.
      continue;
    }
    EXPECT_EQ(check, "");
    const std::string create = file.Create();
    if (*c.create == '\0') {
      EXPECT_EQ(create, "");
    } else {
      EXPECT_NE(create.find(c.create), std::string::npos) << create;
    }
  }
  EXPECT_EQ(folder.Entries(), before);
  // Create succeeded for several names in this folder, and still its time may not have moved: the
  // uncommitted file must not get a name there, however briefly.
  EXPECT_TRUE(ModificationTime(folder.path()) == mtime) << "the folder was written to";
}

TEST(OutputFileCheck, OneFileIsTheSameUnderEveryName) {
  const TempFolder folder;
  Furnish(folder);
  fs::create_hard_link(folder / "existing.csv", folder / "hard.csv");
  struct TCase {
    std::string a, b;
    bool same;
  };
  // a.png does not exist, so its spellings can agree only through the folder and the last name.
  // The existing.csv pairs have different names and agree only through the file itself. A dangling
  // link and its absent target count as two files.
  const TCase cases[] = {
      {folder / "a.png", folder / "./a.png", true},
      {folder / "a.png", folder / "sub/../a.png", true},
      {folder / "a.png", folder.path().string() + "//a.png", true},
      {folder / "existing.csv", folder / "hard.csv", true},
      {folder / "existing.csv", folder / "link.csv", true},
      {folder / "a.png", folder / "b.png", false},
      {folder / "a.png", folder / "A.png", false},
      {folder / "a.png", folder / "sub/a.png", false},
      {folder / "dangling.csv", folder / "nowhere", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    OutputFile a(c.a), b(c.b);
    ASSERT_EQ(a.Check(), "");
    ASSERT_EQ(b.Check(), "");
    // Check has to run on both objects first; Create is not needed for the comparison. Asking in
    // both directions shows that the answer does not depend on the order.
    EXPECT_EQ(a.SameFileAs(b), c.same);
    EXPECT_EQ(b.SameFileAs(a), c.same);
  }
}

TEST(OutputFileCheck, KnowsAnExistingFileByItsIdentity) {
  const TempFolder folder;
  Furnish(folder);
  // One object is checked through a link while the id comes from the link's target, so Is() must
  // have followed the link. The other has no file yet and matches no id.
  OutputFile existing(folder / "link.csv"), fresh(folder / "new.png");
  ASSERT_EQ(existing.Check(), "");
  ASSERT_EQ(fresh.Check(), "");
  const std::optional<files::TFileId> id = files::FileAt((folder / "existing.csv").c_str());
  ASSERT_TRUE(id);
  EXPECT_TRUE(existing.Is(*id));
  EXPECT_FALSE(fresh.Is(*id));
}

// The umask is the process's: set for the test, and set back.
class Umask {
 public:
  // umask() sets the new mask and returns the one before, which the destructor needs to put back.
  explicit Umask(mode_t mask) : saved_(umask(mask)) {}
  ~Umask() { umask(saved_); }

 private:
  mode_t saved_;
};

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
  return status.st_mode & 07777;
}

TEST(OutputFileCommit, PutsTheWholeFileInPlaceWithTheModeOfANewFileOrOfTheFileItReplaces) {
  struct TCase {
    mode_t mask;
    mode_t mode;
  };
  // A new file gets 0666 without the bits of the mask: 027 leaves 0640, and 0222 leaves 0444, a
  // file that must still be written although its final mode forbids it.
  const TCase cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}, {0222, 0444}};
  for (const TCase& c : cases) {
    for (const bool existing : {false, true}) {
      // The mask appears in decimal in this message, so 022 is shown as 18.
      SCOPED_TRACE("umask " + std::to_string(c.mask) + (existing ? ", replacing a file" : ""));
      const TempFolder folder;
      if (existing) {
        // The old content is longer than the new one, so writing over it in place would leave a
        // tail that the comparison finds.
        std::ofstream(folder / "out.csv") << "an older and longer content";
        // No mask in the table leads to 0604, so this mode can only come from the replaced file.
        // fs::permissions sets it exactly, whatever the umask.
        fs::permissions(folder / "out.csv", fs::perms(0604));
      }
      // Set after the old file is prepared and before the OutputFile exists, so that all its steps
      // run under this mask.
      const Umask mask(c.mask);
      OutputFile file(folder / "out.csv");
      ASSERT_EQ(file.Check(), "");
      ASSERT_EQ(file.Create(), "");
      ASSERT_EQ(file.Write(Text("new")), "");
      // Nothing shows before the commit, not even a temporary name.
      const std::vector<std::string> before =
          existing ? std::vector<std::string>{"out.csv"} : std::vector<std::string>{};
      EXPECT_EQ(folder.Entries(), before);
      ASSERT_EQ(file.Commit(), "");
      EXPECT_EQ(ReadFileBytes(folder / "out.csv"), "new");
      EXPECT_EQ(ModeOf(folder / "out.csv"), existing ? 0604 : c.mode);
      EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.csv"});
    }
  }
}

TEST(OutputFileCommit, AFileNotCommittedLeavesNothingAndTheOldFileAsItWas) {
  struct TCase {
    const char* name;
    bool written;
    std::string body_error;
  };
  const TCase cases[] = {
      {"created only", false, ""},
      {"written, not committed", true, ""},
      {"its body failed", true, "the body failed"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    std::ofstream(folder / "old.csv") << "old";
    {
      // The inner block ends the life of both objects before the folder is looked at; their
      // destructors have to do the cleaning up. One targets a new name, the other an existing
      // file.
      OutputFile fresh(folder / "new.csv"), old(folder / "old.csv");
      for (OutputFile* file : {&fresh, &old}) {
        ASSERT_EQ(file->Check(), "");
        ASSERT_EQ(file->Create(), "");
        if (!c.written) continue;
        // The body writes some bytes and then returns its own error text, which Write must hand
        // back unchanged. An empty text means success, yet without a commit the bytes must still
        // not appear.
        const std::string error = file->Write([&c](std::FILE* stream) {
          std::fputs("partial", stream);
          return c.body_error;
        });
        EXPECT_EQ(error, c.body_error);
      }
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"old.csv"});
    EXPECT_EQ(ReadFileBytes(folder / "old.csv"), "old");
  }
}

TEST(OutputFileCommit, AFileThatAppearedMeanwhileIsReplaced) {
  const TempFolder folder;
  OutputFile file(folder / "out.csv");
  ASSERT_EQ(file.Check(), "");
  ASSERT_EQ(file.Create(), "");
  ASSERT_EQ(file.Write(Text("ours")), "");
  // Check saw no file of this name, so Commit cannot rely on that answer and has to replace what
  // is there now.
  std::ofstream(folder / "out.csv") << "someone else's";
  ASSERT_EQ(file.Commit(), "");
  EXPECT_EQ(ReadFileBytes(folder / "out.csv"), "ours");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.csv"});
}

}  // namespace
