// Text files read and written line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Why a file could not be read or written.
enum class tFileFault : uint8_t {
  None,
  NotWritable,   // the user may not write the existing file (or it lies on a read-only disk)
  NotRegular,    // a directory, device, pipe or socket, or a loop of symbolic links
  CannotCreate,  // no file can be made in that folder (missing, or not writable)
  WriteFailed,   // writing, flushing or renaming failed (disk full, size limit, ...)
  NotReadable,   // missing, or the user may not read it
  TooLarge,      // larger than any real file of ours (MaxTextFileBytes)
  ReadFailed,    // reading failed part-way
};

/// Readers refuse larger files before reading them: real settings, list and
/// term files are kilobytes, and a mistaken multi-gigabyte file must not be
/// pulled into memory.
inline constexpr size_t MaxTextFileBytes = size_t{16} << 20;

/// Reads all lines (without their line ends; a "\r" before "\n" is dropped).
/// Returns false when the file cannot be opened, is not a regular file, is
/// larger than MaxTextFileBytes (nothing read) or fails part-way (the lines
/// read so far stay in `lines`).
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);
/// ReadTextLines that also tells why it failed.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, tFileFault& fault);

/// Writes `bytes` to a short-named temporary file beside `path`, flushes it to
/// disk and renames it over `path`, so a failed write leaves the old file
/// intact. Every file the program writes (settings, lists, systems, pictures)
/// goes through here.
///  - A symbolic link is followed; its target is replaced and the link stays.
///  - An existing file keeps its permission bits (and, where allowed, its owner).
///  - A file the user may not write, or that is not a regular file, is refused.
///  - A file with further hard links is rewritten in place so that every name
///    sees the new contents; the complete temporary file is the fallback.
///  - When no temporary file can be made beside a writable file (a folder
///    without write permission), the file is written in place.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);
/// WriteFileAtomic that also tells why it failed.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, tFileFault& fault);

/// WriteFileAtomic of the lines, each followed by "\n".
bool WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines);
bool WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines, tFileFault& fault);

/// True for an existing regular file (after following symbolic links).
bool FileExists(const std::string& path);

/// The input/output error as the user reads it:
/// Die Datei "<path>" konnte nicht gelesen|geschrieben werden: <reason>.
std::string FileErrorText(const std::string& path, bool writing, tFileFault fault);

/// Shows FileErrorText in a "!Fehler!" box with the error icon through
/// UserDialog() and returns the text.
std::string ShowFileError(const std::string& path, bool writing, tFileFault fault);
