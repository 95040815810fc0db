/*
 * Tests the atomic file writer and the line reader on real files in scratch folders. Each save
 * case builds its files with tScratch and runs WriteFileAtomic in a forked child through SaveAs.
 * Under root the child switches to an unprivileged user, so permission checks take effect. The
 * child reports success or its tFileFault through its exit status. Afterwards the case checks the
 * files left behind and that no name starting with ".vtr" remains. The read cases check
 * ReadTextLines on line endings, missing and special files, and the size limit, using sparse
 * files.
 */
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/userdialog.h"
#include "tests/settings/test_files.h"

namespace fs = std::filesystem;

namespace {

// OldBytes is longer than NewBytes, so a save that overwrote in place without shortening would
// leave old bytes at the end, and the contents check would see them.
const std::string OldBytes = "old contents, longer than the new ones\n";
const std::string NewBytes = "new contents\n";

// The user the saves run as. Root may write any file whatever its bits, so
// under root (as in CI) every save runs in a child process switched to
// "nobody"; any other user runs the saves as itself.
struct tRunner {
  // The ids the saves run as, which tScratch also gives to the files it makes. SwitchUser is set
  // only when running as root.
  uid_t Uid = 0;
  gid_t Gid = 0;
  bool SwitchUser = false;
  std::string Unavailable;  // why no unprivileged user can be had, "" if fine
};

// A non-root user runs the saves as itself with SwitchUser false. Under root the ids of "nobody"
// are taken; if that user does not exist, Unavailable is set and the test skips.
tRunner UnprivilegedRunner() {
  tRunner r;
  if (::geteuid() != 0) {
    r.Uid = ::getuid();
    r.Gid = ::getgid();
    return r;
  }
  const passwd* pw = ::getpwnam("nobody");
  if (!pw) {
    r.Unavailable = "running as root and there is no user \"nobody\" to drop to";
    return r;
  }
  r.Uid = pw->pw_uid;
  r.Gid = pw->pw_gid;
  r.SwitchUser = true;
  return r;
}

// Exit codes for the child's own outcomes. Every other exit code is read back as a tFileFault, so
// these two must differ from every fault value.
constexpr int ChildSucceeded = 100;
constexpr int ChildCannotSwitch = 101;

// Broken is nonempty when the child failed outside the save itself. Ok and Fault only carry
// meaning when it is empty.
struct tSaveOutcome {
  bool Ok = false;
  tFileFault Fault = tFileFault::None;
  std::string Broken;  // the child did not report properly: why
};

// WriteFileAtomic(path, NewBytes) in a child process as `runner`, with umask
// 022 and, if given, a file size limit that makes writing fail part-way.
tSaveOutcome SaveAs(const tRunner& runner, const std::string& path, rlim_t sizeLimit) {
  tSaveOutcome out;
  pid_t pid = ::fork();
  if (pid < 0) {
    out.Broken = "fork failed";
    return out;
  }
  if (pid == 0) {
    // Supplementary groups and the group id are changed before the user id, because once setresuid
    // gives up root the process can no longer change its groups.
    if (runner.SwitchUser &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(runner.Gid, runner.Gid, runner.Gid) != 0 ||
         ::setresuid(runner.Uid, runner.Uid, runner.Uid) != 0))
      ::_exit(ChildCannotSwitch);
    ::umask(022);
    // The limit object stays alive until _exit. The part-way case passes NewBytes.size() - 4, so
    // the new contents cannot be written in full; the default RLIM_INFINITY leaves writes
    // unlimited.
    tFileSizeLimit limit(sizeLimit);
    tFileFault fault = tFileFault::None;
    bool ok = WriteFileAtomic(path, NewBytes, fault);
    // _exit: no test framework teardown or leak check in the child.
    ::_exit(ok ? ChildSucceeded : static_cast<int>(fault));
  }
  // A child that was killed by a signal, or could not be waited for, counts as Broken rather than
  // as a fault.
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    out.Broken = "the saving child process crashed";
    return out;
  }
  // WEXITSTATUS gives only the low 8 bits of the exit code, so every fault value must be below 256
  // to come back intact.
  int code = WEXITSTATUS(status);
  if (code == ChildCannotSwitch) out.Broken = "cannot switch to the unprivileged user";
  else if (code == ChildSucceeded) out.Ok = true;
  else out.Fault = static_cast<tFileFault>(code);
  return out;
}

// A scratch folder the runner owns, and files in it made for the runner.
struct tScratch {
  tTempDir Dir;
  tRunner Runner;

  // The scratch folder itself is handed to the runner, so a child running as nobody can create
  // entries in it.
  explicit tScratch(const tRunner& runner) : Runner(runner) { Own(Dir.Path("")); }
  std::string Path(const std::string& name) const { return Dir.Path(name); }
  // lchown changes a link itself rather than its target. Its result is discarded; for a non-root
  // runner it sets the ids the entry already has.
  void Own(const std::string& path) const { (void)!::lchown(path.c_str(), Runner.Uid, Runner.Gid); }
  // Writes the bytes, then sets the mode with chmod, which ignores the umask, then hands the file
  // to the runner.
  std::string File(const std::string& name, mode_t mode = 0644, const std::string& bytes = OldBytes) const {
    std::string p = Path(name);
    WriteFileBytes(p, bytes);
    ::chmod(p.c_str(), mode);
    Own(p);
    return p;
  }
  std::string Folder(const std::string& name, mode_t mode = 0755) const {
    std::string p = Path(name);
    fs::create_directory(p);
    ::chmod(p.c_str(), mode);
    Own(p);
    return p;
  }
  // The target is stored as given, so a relative target resolves against the folder of the link.
  std::string Link(const std::string& name, const std::string& target) const {
    std::string p = Path(name);
    fs::create_symlink(target, p);
    Own(p);
    return p;
  }
};

// lstat describes a link itself, not its target. A path it cannot read gives 0, which fails every
// S_IS test.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// read_symlink with an error code gives an empty path on failure, including for a path that is no
// link.
std::string LinkTarget(const std::string& path) {
  std::error_code ec;
  return fs::read_symlink(path, ec).string();
}

// One save scenario. prepare builds files as the test's own user and returns the path to save to.
// ok and fault are the expected outcome. check inspects the files afterwards. sizeLimit stays
// unlimited except in the part-way failure case.
struct tSaveCase {
  const char* name;
  std::function<std::string(const tScratch&)> prepare;  // the path handed to the save
  bool ok;
  tFileFault fault;
  // Afterwards: the files as they must be (the saved-to path is `p`).
  std::function<void(const tScratch&, const std::string& p, const std::string& name)> check;
  rlim_t sizeLimit = RLIM_INFINITY;
};

// Compares the kind, the full contents and the bits under 07777. Setuid, setgid and sticky bits
// count, but the file type bits do not.
void ExpectFile(const std::string& path, const std::string& bytes, mode_t mode, const std::string& name) {
  EXPECT_TRUE(S_ISREG(ModeOf(path))) << name << ": " << path << " is no regular file";
  EXPECT_EQ(ReadFileBytes(path), bytes) << name << ": " << path;
  EXPECT_EQ(ModeOf(path) & 07777, mode) << name << ": permission bits of " << path;
}

const tSaveCase SaveCases[] = {
    {"new file, usual bits under the umask", [](const tScratch& d) { return d.Path("new.ini"); }, true,
     tFileFault::None,
     [](const tScratch&, const std::string& p, const std::string& n) { ExpectFile(p, NewBytes, 0644, n); }},
    {"existing file replaced completely", [](const tScratch& d) { return d.File("set.ini"); }, true,
     tFileFault::None,
     [](const tScratch&, const std::string& p, const std::string& n) { ExpectFile(p, NewBytes, 0644, n); }},
    {"permission bits kept", [](const tScratch& d) { return d.File("secret.ini", 0640); }, true, tFileFault::None,
     [](const tScratch&, const std::string& p, const std::string& n) { ExpectFile(p, NewBytes, 0640, n); }},
    {"executable bits kept", [](const tScratch& d) { return d.File("run.sh", 0750); }, true, tFileFault::None,
     [](const tScratch&, const std::string& p, const std::string& n) { ExpectFile(p, NewBytes, 0750, n); }},
    {"symbolic link: its target is replaced, the link stays",
     [](const tScratch& d) {
       d.Folder("real");
       // Mode 0600 differs from the umask default, so the check shows the target's own bits were
       // kept.
       d.File("real/set.ini", 0600);
       return d.Link("link.ini", "real/set.ini");
     },
     true, tFileFault::None,
     [](const tScratch& d, const std::string& p, const std::string& n) {
       EXPECT_EQ(LinkTarget(p), "real/set.ini") << n;
       ExpectFile(d.Path("real/set.ini"), NewBytes, 0600, n);
     }},
    {"chain of links, absolute and relative",
     [](const tScratch& d) {
       d.Folder("real");
       d.File("real/set.ini");
       d.Link("real/inner.ini", "set.ini");
       // An absolute link to a relative link. The save must follow both to real/set.ini and leave
       // both links in place.
       return d.Link("outer.ini", d.Path("real/inner.ini"));
     },
     true, tFileFault::None,
     [](const tScratch& d, const std::string& p, const std::string& n) {
       EXPECT_TRUE(S_ISLNK(ModeOf(p))) << n;
       EXPECT_TRUE(S_ISLNK(ModeOf(d.Path("real/inner.ini")))) << n;
       ExpectFile(d.Path("real/set.ini"), NewBytes, 0644, n);
     }},
    {"dangling link: its target is created", [](const tScratch& d) { return d.Link("link.ini", "made.ini"); },
     true, tFileFault::None,
     [](const tScratch& d, const std::string& p, const std::string& n) {
       EXPECT_TRUE(S_ISLNK(ModeOf(p))) << n;
       ExpectFile(d.Path("made.ini"), NewBytes, 0644, n);
     }},
    {"loop of links refused",
     [](const tScratch& d) {
       // a.ini and b.ini point at each other, so following them never reaches a file. The check
       // confirms neither link was replaced.
       d.Link("b.ini", "a.ini");
       return d.Link("a.ini", "b.ini");
     },
     false, tFileFault::NotRegular,
     [](const tScratch& d, const std::string& p, const std::string& n) {
       EXPECT_EQ(LinkTarget(p), "b.ini") << n;
       EXPECT_EQ(LinkTarget(d.Path("b.ini")), "a.ini") << n;
     }},
    {"hard link sees the new contents",
     [](const tScratch& d) {
       std::string p = d.File("set.ini", 0640);
       // A second name for the same inode. If the save renamed a new file over set.ini, other.ini
       // would keep the old contents and stop being equivalent, so the file itself must be
       // written.
       fs::create_hard_link(p, d.Path("other.ini"));
       return p;
     },
     true, tFileFault::None,
     [](const tScratch& d, const std::string& p, const std::string& n) {
       ExpectFile(p, NewBytes, 0640, n);
       EXPECT_EQ(ReadFileBytes(d.Path("other.ini")), NewBytes) << n;
       EXPECT_TRUE(fs::equivalent(p, d.Path("other.ini"))) << n << ": the link is broken";
     }},
    {"write-protected file refused", [](const tScratch& d) { return d.File("ro.ini", 0444); }, false,
     tFileFault::NotWritable,
     [](const tScratch&, const std::string& p, const std::string& n) { ExpectFile(p, OldBytes, 0444, n); }},
    {"link to a write-protected file refused",
     [](const tScratch& d) {
       d.File("ro.ini", 0444);
       return d.Link("link.ini", "ro.ini");
     },
     false, tFileFault::NotWritable,
     [](const tScratch& d, const std::string& p, const std::string& n) {
       EXPECT_TRUE(S_ISLNK(ModeOf(p))) << n;
       ExpectFile(d.Path("ro.ini"), OldBytes, 0444, n);
     }},
    {"pipe refused",
     [](const tScratch& d) {
       // The check only confirms that the fifo is still a fifo after the refusal.
       std::string p = d.Path("fifo.ini");
       ::mkfifo(p.c_str(), 0666);
       d.Own(p);
       return p;
     },
     false, tFileFault::NotRegular,
     [](const tScratch&, const std::string& p, const std::string& n) { EXPECT_TRUE(S_ISFIFO(ModeOf(p))) << n; }},
    {"link to a device refused", [](const tScratch& d) { return d.Link("dev.ini", "/dev/null"); }, false,
     tFileFault::NotRegular,
     [](const tScratch&, const std::string& p, const std::string& n) {
       EXPECT_EQ(LinkTarget(p), "/dev/null") << n;
       // /dev/null must still be a character device afterwards, not replaced by a regular file.
       EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null"))) << n;
     }},
    {"directory refused", [](const tScratch& d) { return d.Folder("dir.ini"); }, false, tFileFault::NotRegular,
     [](const tScratch&, const std::string& p, const std::string& n) { EXPECT_TRUE(fs::is_directory(p)) << n; }},
    {"missing folder", [](const tScratch& d) { return d.Path("no/such/set.ini"); }, false,
     tFileFault::CannotCreate,
     [](const tScratch& d, const std::string&, const std::string& n) { EXPECT_FALSE(fs::exists(d.Path("no"))) << n; }},
    {"new file in a write-protected folder refused",
     [](const tScratch& d) {
       // Mode 0555 lets the runner enter and list the folder but not create entries in it.
       d.Folder("ro", 0555);
       return d.Path("ro/set.ini");
     },
     false, tFileFault::CannotCreate,
     [](const tScratch&, const std::string& p, const std::string& n) { EXPECT_FALSE(fs::exists(p)) << n; }},
    {"writable file in a write-protected folder written in place",
     [](const tScratch& d) {
       // The file is made while the folder is still writable, and the folder is locked afterwards.
       // No temporary file can be created beside it, yet the save is expected to succeed with the
       // new contents.
       d.Folder("ro", 0755);
       std::string p = d.File("ro/set.ini", 0640);
       ::chmod(d.Path("ro").c_str(), 0555);
       return p;
     },
     true, tFileFault::None,
     [](const tScratch&, const std::string& p, const std::string& n) { ExpectFile(p, NewBytes, 0640, n); }},
    {"another user's writable file in a sticky folder written in place",
     [](const tScratch& d) {
       // Folder and file belong to the test's own user, not to the runner.
       std::string folder = d.Path("sticky");
       fs::create_directory(folder);
       ::chmod(folder.c_str(), 01777);
       std::string p = folder + "/shared.ini";
       WriteFileBytes(p, OldBytes);
       ::chmod(p.c_str(), 0666);
       return p;
     },
     true, tFileFault::None,
     [](const tScratch&, const std::string& p, const std::string& n) {
       ExpectFile(p, NewBytes, 0666, n);
       struct stat st;
       // A save that replaced the file with a new one would leave it owned by the runner, which
       // this owner check catches.
       EXPECT_TRUE(::stat(p.c_str(), &st) == 0 && st.st_uid == ::geteuid()) << n << ": owner changed";
     }},
    {"name of 250 characters", [](const tScratch& d) { return d.File(std::string(250, 'n')); }, true,
     tFileFault::None,
     [](const tScratch&, const std::string& p, const std::string& n) { ExpectFile(p, NewBytes, 0644, n); }},
    {"write failing part-way keeps the old file", [](const tScratch& d) { return d.File("set.ini", 0640); }, false,
     tFileFault::WriteFailed,
     [](const tScratch&, const std::string& p, const std::string& n) { ExpectFile(p, OldBytes, 0640, n); },
     NewBytes.size() - 4},
};

TEST(WriteFileAtomic, SaveCases) {
  // Each case gets its own scratch folder. A refused user switch skips the whole test rather than
  // failing it.
  tRunner runner = UnprivilegedRunner();
  if (!runner.Unavailable.empty()) GTEST_SKIP() << runner.Unavailable;
  for (const auto& c : SaveCases) {
    tScratch d(runner);
    ASSERT_TRUE(d.Dir.Ok());
    std::string p = c.prepare(d);
    tSaveOutcome got = SaveAs(runner, p, c.sizeLimit);
    if (got.Broken == "cannot switch to the unprivileged user")
      GTEST_SKIP() << "running as root and the switch to user \"nobody\" is refused here";
    ASSERT_EQ(got.Broken, "") << c.name;
    EXPECT_EQ(got.Ok, c.ok) << c.name;
    EXPECT_EQ(static_cast<int>(got.Fault), static_cast<int>(c.fault)) << c.name;
    c.check(d, p, c.name);
    // rfind from position 0 only matches at the start of the name, so this tests whether any
    // remaining name begins with ".vtr".
    for (const auto& e : fs::recursive_directory_iterator(d.Path("")))
      EXPECT_NE(e.path().filename().string().rfind(".vtr", 0), 0u) << c.name << ": temporary file left: " << e.path();
    ::chmod(d.Path("ro").c_str(), 0755);  // so the scratch folder can be removed
  }
}

// The message is built from the file name, the direction (true for writing) and the fault.
// ShowFileError also shows it in the dialog, recorded by the scripted dialog in scope, and returns
// the same text.
TEST(FileErrorText, NamesFileDirectionAndReason) {
  EXPECT_EQ(FileErrorText("a.ini", true, tFileFault::NotWritable),
            "Die Datei \"a.ini\" konnte nicht geschrieben werden: keine Schreibberechtigung.");
  EXPECT_EQ(FileErrorText("b.vfl", false, tFileFault::TooLarge),
            "Die Datei \"b.vfl\" konnte nicht gelesen werden: die Datei ist zu groß.");
  tScriptedDialog dlg;
  tUserDialogScope scope(dlg);
  std::string text = ShowFileError("c", true, tFileFault::NotRegular);
  ASSERT_EQ(dlg.Records.size(), 1u);
  EXPECT_EQ(dlg.Records[0].Title, "!Fehler!");
  EXPECT_EQ(dlg.Records[0].Icon, tDlgIcon::Error);
  EXPECT_EQ(dlg.Records[0].Text, text);
}

// prepare returns the path to read. lines holds the expected lines, in the form Described gives,
// and is only compared when ok is true.
struct tReadCase {
  const char* name;
  std::function<std::string(tTempDir&)> prepare;
  bool ok;
  tFileFault fault;
  std::vector<std::string> lines;
};

// A file of `size` bytes that holds `head` and then a hole, taking no disk space.
std::string SparseFile(tTempDir& d, const std::string& head, uint64_t size) {
  // resize_file extends the file with zero bytes up to exactly size, so the cases can sit at
  // MaxTextFileBytes and one byte past it.
  std::string p = d.Path("big.ini");
  WriteFileBytes(p, head);
  fs::resize_file(p, size);
  return p;
}

// Lines split at LF. One CR before an LF is dropped but a second CR stays, and a last line without
// LF still counts. At the limit, the zero bytes after the head come back as one line.
const tReadCase ReadCases[] = {
    {"lines with and without CR, no final line feed",
     [](tTempDir& d) {
       WriteFileBytes(d.Path("a"), "one\r\n\ntwo\r\r\nthree");
       return d.Path("a");
     },
     true, tFileFault::None, {"one", "", "two\r", "three"}},
    {"empty file", [](tTempDir& d) {
       WriteFileBytes(d.Path("a"), "");
       return d.Path("a");
     },
     true, tFileFault::None, {}},
    {"missing file", [](tTempDir& d) { return d.Path("missing"); }, false, tFileFault::NotReadable, {}},
    {"directory", [](tTempDir& d) { return d.Path(""); }, false, tFileFault::NotRegular, {}},
    {"pipe does not block",
     [](tTempDir& d) {
       ::mkfifo(d.Path("fifo").c_str(), 0600);
       return d.Path("fifo");
     },
     false, tFileFault::NotRegular, {}},
    {"at the size limit", [](tTempDir& d) { return SparseFile(d, "x\n", MaxTextFileBytes); }, true,
     tFileFault::None, {"x", "<16777214 NUL>"}},
    {"one byte over the size limit: nothing read",
     [](tTempDir& d) { return SparseFile(d, "x\n", MaxTextFileBytes + 1); }, false, tFileFault::TooLarge, {}},
    {"a gigabyte: nothing read", [](tTempDir& d) { return SparseFile(d, "x\n", uint64_t{1} << 30); }, false,
     tFileFault::TooLarge, {}},
};

// Lines as the cases spell them: a line of NUL bytes (a hole) as its length.
std::vector<std::string> Described(std::vector<std::string> lines) {
  // A line made only of NUL bytes becomes "<n NUL>", so a failure prints its length instead of the
  // bytes. Empty lines stay empty.
  for (auto& l : lines)
    if (!l.empty() && l.find_first_not_of('\0') == std::string::npos) l = "<" + std::to_string(l.size()) + " NUL>";
  return lines;
}

TEST(ReadTextLines, ReadCases) {
  for (const auto& c : ReadCases) {
    tTempDir d;
    std::string p = c.prepare(d);
    // lines starts with one stale entry. On success it must equal the expected lines exactly. On
    // failure it may be emptied or left as it was, but it must never hold partly read lines.
    std::vector<std::string> lines{"stale"};
    tFileFault fault = tFileFault::None;
    EXPECT_EQ(ReadTextLines(p, lines, fault), c.ok) << c.name;
    EXPECT_EQ(static_cast<int>(fault), static_cast<int>(c.fault)) << c.name;
    if (c.ok) EXPECT_EQ(Described(lines), c.lines) << c.name;
    else EXPECT_TRUE(lines.empty() || lines == std::vector<std::string>{"stale"}) << c.name;
  }
}

}  // namespace
