// Scratch files for the settings tests: every test writes only below its own
// temporary directory, removed again at the end.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class tTempDir {
 public:
  tTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vtr_settings_XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made) dir = made;
  }
  ~tTempDir() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  tTempDir(const tTempDir&) = delete;
  tTempDir& operator=(const tTempDir&) = delete;

  /// A path inside the directory.
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  bool Ok() const { return !dir.empty(); }

 private:
  std::string dir;
};

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Limits the size of the files this process writes while the scope lasts, so
/// that a save fails part-way as on a full disk (root is bound by it too).
class tFileSizeLimit {
 public:
  explicit tFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old);
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit limit{bytes, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~tFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
  tFileSizeLimit(const tFileSizeLimit&) = delete;
  tFileSizeLimit& operator=(const tFileSizeLimit&) = delete;

 private:
  rlimit old{};
  void (*oldHandler)(int) = nullptr;
};

/// The text of a file holding these lines.
inline std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

/// Ways a save fails for any user, root included, each with the size limit
/// below: what to prepare in the folder (the target path is returned) and
/// whether an old file stands there that the failure must keep as it was.
struct tWriteFailure {
  const char* name;
  std::function<std::string(tTempDir&)> prepare;
  bool oldFileStays;
};

inline const std::string OldContents = "old contents\n";
inline constexpr rlim_t WriteFailureSizeLimit = 50;

inline std::vector<tWriteFailure> WriteFailures(const std::string& fileName) {
  return {
      {"folder missing", [=](tTempDir& d) { return d.Path("no/such/dir/" + fileName); }, false},
      {"target is a directory",
       [=](tTempDir& d) {
         std::filesystem::create_directory(d.Path(fileName));
         return d.Path(fileName);
       },
       false},
      {"target is a pipe",
       [=](tTempDir& d) {
         ::mkfifo(d.Path(fileName).c_str(), 0600);
         return d.Path(fileName);
       },
       false},
      {"disk full part-way",
       [=](tTempDir& d) {
         WriteFileBytes(d.Path(fileName), OldContents);
         return d.Path(fileName);
       },
       true},
  };
}
