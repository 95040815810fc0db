// Keyed lines, the line format shared by settings files and list files:
//   "<four-digit key> #<name>| <value>"
// Only the key is significant when reading. One table of {key, name, field,
// default} per record type drives the defaults, the reading and the writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

/// A field of record R, by its C++ type.
template <class R>
using tFieldRef = std::variant<bool R::*, int8_t R::*, uint8_t R::*, uint16_t R::*, int32_t R::*, float R::*,
                               double R::*, long double R::*, std::string R::*>;

/// One row of a record's key table.
template <class R>
struct tKeyedField {
  int32_t Key;
  const char* Name;      // written between "#" and "|"; never read back
  tFieldRef<R> Field;
  const char* Default;   // the default as it would stand in a file
  size_t MaxChars = 0;   // short strings: the most characters kept; 0 = no limit
};

/// Removes leading and trailing bytes with a code up to 32 (blanks, tabs,
/// control characters, NUL).
std::string TrimControl(const std::string& s);

/// Splits a keyed line: the first "#", "|" and "@"; at least one character
/// between "#" and "|"; the trimmed decimal key before "#"; the value after "|",
/// ending before an "@" that stands later than the character right after "|",
/// trimmed. Any other "@" rejects the line. False for a line not in this form.
bool SplitKeyedLine(const std::string& line, int64_t& key, std::string& value);

/// "0005 #PinCol| ": the key with four digits, " #", the name and "| ".
std::string KeyText(int32_t key, const char* name);

/// The first `maxChars` characters of UTF-8 text `s`; `maxChars` 0 keeps
/// everything. A character is a first byte and the continuation bytes after it
/// (at most three), so a cut never splits one and invalid text still ends
/// within 4 * maxChars bytes. The one rule for short strings in the record, the
/// files and the settings dialog.
std::string CutShortString(const std::string& s, size_t maxChars);

// Value conversion of one field type. A Read function leaves `out` unchanged
// and returns false when the text does not convert; floating fields take only
// finite values a double can hold.
bool ReadFieldValue(const std::string& text, bool& out, size_t);
bool ReadFieldValue(const std::string& text, int8_t& out, size_t);
bool ReadFieldValue(const std::string& text, uint8_t& out, size_t);
bool ReadFieldValue(const std::string& text, uint16_t& out, size_t);
bool ReadFieldValue(const std::string& text, int32_t& out, size_t);
bool ReadFieldValue(const std::string& text, float& out, size_t);
bool ReadFieldValue(const std::string& text, double& out, size_t);
bool ReadFieldValue(const std::string& text, long double& out, size_t);
bool ReadFieldValue(const std::string& text, std::string& out, size_t maxChars);

std::string FieldValueText(bool value, size_t);
std::string FieldValueText(int8_t value, size_t);
std::string FieldValueText(uint8_t value, size_t);
std::string FieldValueText(uint16_t value, size_t);
std::string FieldValueText(int32_t value, size_t);
std::string FieldValueText(float value, size_t);
std::string FieldValueText(double value, size_t);
std::string FieldValueText(long double value, size_t);
std::string FieldValueText(const std::string& value, size_t maxChars);

/// The row for `key`, or nullptr.
template <class R>
const tKeyedField<R>* FindKeyedField(std::span<const tKeyedField<R>> table, int64_t key) {
  for (const auto& row : table)
    if (row.Key == key) return &row;
  return nullptr;
}

/// Converts `text` into the row's field; false (field unchanged) if it does not convert.
template <class R>
bool ReadKeyedField(R& record, const tKeyedField<R>& row, const std::string& text) {
  return std::visit([&](auto member) { return ReadFieldValue(text, record.*member, row.MaxChars); }, row.Field);
}

/// The full line of a row: key text and value text. A value whose text would
/// not read back (an infinity or NaN) is written as the row's default, so no
/// file carries a value its reader refuses.
template <class R>
std::string KeyedFieldLine(const R& record, const tKeyedField<R>& row) {
  return KeyText(row.Key, row.Name) + std::visit(
                                          [&](auto member) {
                                            std::string text = FieldValueText(record.*member, row.MaxChars);
                                            auto back = record.*member;
                                            if (!ReadFieldValue(text, back, row.MaxChars)) text = row.Default;
                                            return text;
                                          },
                                          row.Field);
}

/// Sets every field of the table to its default; false if a default text does not convert.
template <class R>
bool ApplyKeyedDefaults(R& record, std::span<const tKeyedField<R>> table) {
  bool all = true;
  for (const auto& row : table) all = ReadKeyedField(record, row, row.Default) && all;
  return all;
}

/// Splits `line` and applies it to the field its key selects. False when the
/// line is not a keyed line, the key is not in the table or the value does not
/// convert; the record is then unchanged.
template <class R>
bool ApplyKeyedLine(R& record, std::span<const tKeyedField<R>> table, const std::string& line) {
  int64_t key = 0;
  std::string value;
  if (!SplitKeyedLine(line, key, value)) return false;
  const tKeyedField<R>* row = FindKeyedField(table, key);
  return row && ReadKeyedField(record, *row, value);
}
