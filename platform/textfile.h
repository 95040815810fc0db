// Text files read and written line by line.
#pragma once

#include <string>
#include <vector>

/// Reads all lines (without their line ends; a "\r" before "\n" is dropped).
/// Returns false when the file cannot be opened.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

/// Writes `bytes` to a temporary file beside `path` and renames it over `path`,
/// so a failed write leaves the old file intact. Every file the program writes
/// (settings, lists, systems, pictures) goes through here.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);

/// WriteFileAtomic of the lines, each followed by "\n".
bool WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines);

bool FileExists(const std::string& path);
