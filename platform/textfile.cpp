#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/userdialog.h"

namespace {

// Longest chain of symbolic links followed before giving up, as the kernel does.
constexpr int MaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links from `path` to the name they finally point at, which
// need not exist yet. False for a loop or an unreadable link.
bool FollowLinks(std::string& path) {
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = 0;
    while ((n = ::readlink(path.c_str(), target.data(), target.size())) >= static_cast<ssize_t>(target.size()))
      target.resize(target.size() * 2);
    if (n <= 0) return false;
    target.resize(static_cast<size_t>(n));
    path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
  }
  return false;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Short names keep the temporary file within the name limit of the folder
// whatever the length of the target's name.
std::string TempNameCandidate(const std::string& folder) {
  static std::atomic<uint64_t> counter{0};
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = counter.fetch_add(1) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(now.tv_nsec) ^
               (static_cast<uint64_t>(::getpid()) << 32);
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  std::string name = folder + "/.vtr";
  for (int i = 0; i < 6; ++i, x /= 36) name += "0123456789abcdefghijklmnopqrstuvwxyz"[x % 36];
  return name;
}

// Creates a new temporary file in `folder`; -1 with errno set when none can be made.
int CreateTempFile(const std::string& folder, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TempNameCandidate(folder);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Rewrites an existing file through its own inode. NOT ATOMIC: a failure
// part-way leaves a mix of old and new contents. Used only where the atomic
// path cannot serve: no temporary file can be made in the folder, or further
// hard links must see the new contents.
bool WriteInPlace(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  // Written first and cut afterwards, so the file never shrinks before the new
  // contents stand in it.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd, bytes) &&
            ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// Makes a finished rename survive a crash; a folder that cannot be opened or
// synced (some network file systems) leaves the rename as the kernel has it.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::vector<std::string> SplitLines(const std::string& bytes, bool keepUnfinishedLine) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
      if (!keepUnfinishedLine) break;
      end = bytes.size();
    }
    size_t len = end - start;
    if (len > 0 && bytes[end - 1] == '\r') --len;
    lines.emplace_back(bytes, start, len);
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  tFileFault fault = tFileFault::None;
  return ReadTextLines(path, lines, fault);
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, tFileFault& fault) {
  // Non-blocking, so that a pipe in the file's place cannot stall the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    fault = tFileFault::NotReadable;
    return false;
  }
  struct stat st;
  fault = tFileFault::None;
  if (::fstat(fd, &st) != 0) fault = tFileFault::ReadFailed;
  else if (!S_ISREG(st.st_mode)) fault = tFileFault::NotRegular;
  else if (static_cast<uint64_t>(st.st_size) > MaxTextFileBytes) fault = tFileFault::TooLarge;
  if (fault != tFileFault::None) {
    ::close(fd);
    return false;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fault = tFileFault::ReadFailed;
      break;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > MaxTextFileBytes) {  // grew while being read
      fault = tFileFault::TooLarge;
      break;
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // After a failure only whole lines count.
  lines = SplitLines(bytes, fault == tFileFault::None);
  return fault == tFileFault::None;
}

bool WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines) {
  tFileFault fault = tFileFault::None;
  return WriteTextLinesAtomic(path, lines, fault);
}

bool WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines, tFileFault& fault) {
  std::string bytes;
  for (const auto& l : lines) {
    bytes += l;
    bytes += '\n';
  }
  return WriteFileAtomic(path, bytes, fault);
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
  tFileFault fault = tFileFault::None;
  return WriteFileAtomic(path, bytes, fault);
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, tFileFault& fault) {
  auto fail = [&fault](tFileFault f) {
    fault = f;
    return false;
  };
  fault = tFileFault::None;
  std::string target = path;
  if (!FollowLinks(target)) return fail(tFileFault::NotRegular);
  struct stat st;
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(tFileFault::CannotCreate);
  if (exists) {
    if (!S_ISREG(st.st_mode)) return fail(tFileFault::NotRegular);
    // The rename only needs the folder's permission; the file's own bits decide.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(tFileFault::NotWritable);
  }
  const std::string folder = FolderOf(target);
  std::string temp;
  // A new file gets the usual bits under the umask; an existing one its own,
  // set once the temporary file can no longer be read by others.
  int fd = CreateTempFile(folder, exists ? 0600 : 0666, temp);
  if (fd < 0) {
    if (exists && (errno == EACCES || errno == EPERM))
      return WriteInPlace(target, bytes) || fail(tFileFault::WriteFailed);
    return fail(exists ? tFileFault::WriteFailed : tFileFault::CannotCreate);
  }
  bool ok = true;
  if (exists) {
    // Keeping the owner works for root or within the user's groups; otherwise
    // the file becomes the user's, as any newly written file would.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && exists && st.st_nlink > 1 && WriteInPlace(target, bytes)) {
    ::unlink(temp.c_str());
    return true;
  }
  // Otherwise, and if the in-place write above failed, the complete temporary
  // file replaces the target.
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
    SyncFolder(folder);
    return true;
  }
  const int renameError = errno;
  ::unlink(temp.c_str());
  // A folder with the sticky bit (like /tmp) refuses to replace another user's
  // file that the user may still write.
  if (ok && exists && (renameError == EACCES || renameError == EPERM))
    return WriteInPlace(target, bytes) || fail(tFileFault::WriteFailed);
  return fail(tFileFault::WriteFailed);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileErrorText(const std::string& path, bool writing, tFileFault fault) {
  const char* reason = "";
  switch (fault) {
    case tFileFault::None: break;
    case tFileFault::NotWritable: reason = ": keine Schreibberechtigung"; break;
    case tFileFault::NotRegular: reason = ": keine gewöhnliche Datei"; break;
    case tFileFault::CannotCreate: reason = ": der Ordner fehlt oder ist schreibgeschützt"; break;
    case tFileFault::WriteFailed: reason = ": Schreibfehler"; break;
    case tFileFault::NotReadable: reason = ": kein Lesezugriff"; break;
    case tFileFault::TooLarge: reason = ": die Datei ist zu groß"; break;
    case tFileFault::ReadFailed: reason = ": Lesefehler"; break;
  }
  return "Die Datei \"" + path + "\" konnte nicht " + (writing ? "geschrieben" : "gelesen") + " werden" + reason +
         ".";
}

std::string ShowFileError(const std::string& path, bool writing, tFileFault fault) {
  std::string text = FileErrorText(path, writing, fault);
  UserDialog().ShowMessage("!Fehler!", text, tDlgIcon::Error);
  return text;
}
