// Settings files in Windows INI form: case-insensitive sections and keys, a
// missing key reads as the default, writes change one key and keep every
// other line, and each write replaces the file atomically under a lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

// One parsed file. Lines are kept as read so that a rewrite changes only the
// lines it must. The first of duplicate sections or keys is the one read and
// written, as the Windows profile functions do.
class Document {
public:
    // Text in UTF-8 (a UTF-8 byte-order mark is skipped); bytes that are not
    // UTF-8 are taken as GBK and converted.
    static Document parse(std::string_view bytes);
    std::string serialize() const;

    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    void set(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    std::vector<std::string> keys(std::string_view section) const;
    std::vector<std::string> sections() const;

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        std::string text;   // the line as read (rewritten lines: as written)
        std::string name;   // section name or key, trimmed
        std::string value;  // key lines: value, trimmed and unquoted
    };
    // Index of the first section line named `section`, or -1.
    int findSection(std::string_view section) const;
    // Index of the first key line of `key` inside the section at `sec`, or -1.
    int findKey(int sec, std::string_view key) const;
    std::vector<Line> lines_;
};

// Reads one key; `def` when the file, section or key is missing.
std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def = "");
// Integer key: `def` when missing, empty or not an integer.
int readInt(const std::string& path, std::string_view section, std::string_view key, int def);
// TCP port key (1..65535): `def` when missing or empty. A value that is no
// integer or lies outside 1..65535 is refused: `def` again, and *warning
// (when given) gets a line for the caller's log.
int readPort(const std::string& path, std::string_view section, std::string_view key, int def,
             std::string* warning = nullptr);
// Writes one key, creating the section and the file (not its folder) when
// missing. False when the file cannot be written, or exists but cannot be
// read in full (then nothing is written).
bool writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value);
// Writes one key unless it holds `keep` (read and written under one lock, so
// a value another process has just written is never overwritten). False when
// the key held `keep` or the file cannot be written.
bool writeStringUnless(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value, std::string_view keep);
// Writes several keys of one section in one atomic rewrite.
bool writeStrings(const std::string& path, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& values);
// The whole document (empty when the file is missing or unreadable);
// *unreadable (when given) tells a file that exists but cannot be read in
// full (another owner, no read permission) from a missing one.
Document load(const std::string& path, bool* unreadable = nullptr);
// True when the file exists but cannot be read in full. Every reader of
// this module then gives its defaults: a step that deletes or overwrites on
// a setting asks this first.
bool isUnreadable(const std::string& path);

bool equalsNoCase(std::string_view a, std::string_view b);
std::string trim(std::string_view s);

}  // namespace ini
