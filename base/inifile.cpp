// INI documents and atomic, locked key writes.
#include "base/inifile.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace ini {
namespace {

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0 && c >= 0xC2) n = 1;
        else if ((c & 0xF0) == 0xE0) n = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4) n = 3;
        else return false;
        for (int k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n + 1;
    }
    return true;
}

std::string gbkToUtf8(std::string_view in) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    out.resize(in.size() * 3 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) break;
            // Not GBK either: keep the byte as '?' and go on.
            ++src;
            --srcLeft;
            if (dstLeft > 0) { *dst++ = '?'; --dstLeft; }
        }
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n' || s[b] == '\0')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n' || s[e - 1] == '\0')) --e;
    return std::string(s.substr(b, e - b));
}

Document Document::parse(std::string_view bytes) {
    // Every leading byte-order mark goes: the rewrite writes none, so a second
    // one would otherwise turn into the mark of the next read and change the
    // meaning of the first line.
    while (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string text = isValidUtf8(bytes) ? std::string(bytes) : gbkToUtf8(bytes);
    Document d;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string raw = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line line;
        line.text = raw;
        const std::string t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            const std::size_t close = t.find(']');
            if (close != std::string::npos) {
                line.kind = Line::Section;
                line.name = trim(std::string_view(t).substr(1, close - 1));
            }
        } else if (!t.empty() && t.front() != ';') {
            const std::size_t eq = t.find('=');
            if (eq != std::string::npos && eq > 0) {
                line.kind = Line::Key;
                line.name = trim(std::string_view(t).substr(0, eq));
                std::string v = trim(std::string_view(t).substr(eq + 1));
                if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') ||
                                      (v.front() == '\'' && v.back() == '\'')))
                    v = v.substr(1, v.size() - 2);
                line.value = v;
            }
        }
        d.lines_.push_back(std::move(line));
    }
    return d;
}

std::string Document::serialize() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.text;
        out += '\n';
    }
    return out;
}

int Document::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && equalsNoCase(lines_[i].name, section))
            return static_cast<int>(i);
    return -1;
}

int Document::findKey(int sec, std::string_view key) const {
    for (std::size_t i = static_cast<std::size_t>(sec) + 1; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section) break;
        if (lines_[i].kind == Line::Key && equalsNoCase(lines_[i].name, key))
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<std::string> Document::get(std::string_view section, std::string_view key) const {
    const int sec = findSection(section);
    if (sec < 0) return std::nullopt;
    const int k = findKey(sec, key);
    if (k < 0) return std::nullopt;
    return lines_[static_cast<std::size_t>(k)].value;
}

void Document::set(std::string_view section, std::string_view key, std::string_view value) {
    // Values are single lines.
    std::string v(value);
    for (char& c : v)
        if (c == '\n' || c == '\r') c = ' ';
    Line kl;
    kl.kind = Line::Key;
    kl.name = std::string(key);
    kl.value = trim(v);
    kl.text = kl.name + "=" + v;
    int sec = findSection(section);
    if (sec < 0) {
        if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back(Line{});
        Line sl;
        sl.kind = Line::Section;
        sl.name = std::string(section);
        sl.text = "[" + sl.name + "]";
        lines_.push_back(sl);
        lines_.push_back(kl);
        return;
    }
    const int k = findKey(sec, key);
    if (k >= 0) {
        kl.name = lines_[static_cast<std::size_t>(k)].name;  // keep the key's spelling
        kl.text = kl.name + "=" + v;
        lines_[static_cast<std::size_t>(k)] = kl;
        return;
    }
    // Append after the section's last non-blank line.
    std::size_t at = static_cast<std::size_t>(sec) + 1;
    std::size_t lastContent = static_cast<std::size_t>(sec);
    for (; at < lines_.size() && lines_[at].kind != Line::Section; ++at)
        if (!trim(lines_[at].text).empty()) lastContent = at;
    lines_.insert(lines_.begin() + static_cast<long>(lastContent + 1), kl);
}

bool Document::removeKey(std::string_view section, std::string_view key) {
    const int sec = findSection(section);
    if (sec < 0) return false;
    const int k = findKey(sec, key);
    if (k < 0) return false;
    lines_.erase(lines_.begin() + k);
    return true;
}

std::vector<std::string> Document::keys(std::string_view section) const {
    std::vector<std::string> out;
    const int sec = findSection(section);
    if (sec < 0) return out;
    for (std::size_t i = static_cast<std::size_t>(sec) + 1; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section) break;
        if (lines_[i].kind != Line::Key) continue;
        bool seen = false;
        for (const auto& k : out) seen = seen || equalsNoCase(k, lines_[i].name);
        if (!seen) out.push_back(lines_[i].name);
    }
    return out;
}

std::vector<std::string> Document::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        if (l.kind != Line::Section) continue;
        bool seen = false;
        for (const auto& s : out) seen = seen || equalsNoCase(s, l.name);
        if (!seen) out.push_back(l.name);
    }
    return out;
}

namespace {

// The whole file: an empty document for a missing one; false for a file
// that exists but cannot be read in full (a write must not replace what it
// could not read, and a read must not take defaults for it).
bool readWhole(const std::string& path, Document* out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) return false;
        *out = Document{};
        return true;
    }
    std::string data;
    char buf[8192];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (ok) *out = Document::parse(data);
    return ok;
}

}  // namespace

Document load(const std::string& path, bool* unreadable) {
    Document d;
    const bool read = readWhole(path, &d);
    if (unreadable) *unreadable = !read;
    return read ? d : Document{};
}

bool isUnreadable(const std::string& path) {
    bool unreadable = false;
    load(path, &unreadable);
    return unreadable;
}

std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def) {
    auto v = load(path).get(section, key);
    return v ? *v : std::string(def);
}

int readInt(const std::string& path, std::string_view section, std::string_view key, int def) {
    const std::string v = trim(readString(path, section, key));
    if (v.empty()) return def;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (errno != 0 || end == v.c_str() || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return def;
    return static_cast<int>(n);
}

int readPort(const std::string& path, std::string_view section, std::string_view key, int def,
             std::string* warning) {
    const std::string v = trim(readString(path, section, key));
    if (v.empty()) return def;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (errno == 0 && end != v.c_str() && *end == '\0' && n >= 1 && n <= 65535) return static_cast<int>(n);
    if (warning)
        *warning = "[" + std::string(section) + "] " + std::string(key) + "=" + v + " is no port (1-65535); " +
                   std::to_string(def) + " is used";
    return def;
}

namespace {

// Holds an exclusive lock on "<path>.lock" for one read-modify-write.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// The settings file holds secrets (the remembered login password): it is
// written owner-only, also when an earlier copy was readable by others.
bool replaceFile(const std::string& path, const std::string& data) {
    const mode_t mode = 0600;
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t done = 0;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool folderExists(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    struct stat st{};
    return ::stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool writeStrings(const std::string& path, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& values) {
    if (!folderExists(path)) return false;
    FileLock lock(path);
    Document d;
    if (!readWhole(path, &d)) return false;
    for (const auto& [k, v] : values) d.set(section, k, v);
    return replaceFile(path, d.serialize());
}

bool writeStringUnless(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value, std::string_view keep) {
    if (!folderExists(path)) return false;
    FileLock lock(path);
    Document d;
    if (!readWhole(path, &d)) return false;
    if (d.get(section, key) == std::optional<std::string>(std::string(keep))) return false;
    d.set(section, key, value);
    return replaceFile(path, d.serialize());
}

bool writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value) {
    return writeStrings(path, section, {{std::string(key), std::string(value)}});
}

}  // namespace ini
