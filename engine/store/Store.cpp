#include "engine/store/Store.h"

#include "engine/store/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "cellfall-store 1";
constexpr std::string_view kEndKey = "end";
// Beyond this many distinct bad keys a runaway caller would only flood the log.
constexpr std::size_t kMaxReportedKeys = 64;

static_assert(sizeof(int) == 4, "store values are 32-bit");

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

enum class Number { Ok, Bad, OutOfRange };

template <typename T>
Number ParseDecimal(std::string_view text, bool allowMinus, T& out) {
    std::size_t i = (allowMinus && !text.empty() && text[0] == '-') ? 1 : 0;
    if (i == text.size()) return Number::Bad;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return Number::Bad;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc::result_out_of_range) return Number::OutOfRange;
    if (ec != std::errc() || ptr != text.data() + text.size()) return Number::Bad;
    return Number::Ok;
}

// Keys reach the log from game code; keep control bytes and huge keys out of it.
std::string Printable(std::string_view key) {
    std::string out = "\"";
    std::size_t shown = 0;
    for (unsigned char c : key) {
        if (++shown > 80) {
            out += "...";
            break;
        }
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::size_t LineOf(std::string_view text, std::size_t pos) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

}  // namespace

bool Store::ValidKey(std::string_view key) {
    if (key.empty() || key.size() > 64 || key == kEndKey) return false;
    for (char c : key) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<Store::ValueMap> Store::Parse(std::string_view text, std::string* error) {
    auto fail = [error](std::size_t line, const std::string& what) -> std::optional<ValueMap> {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    if (text.size() > kMaxFileBytes) {
        if (error) *error = "size " + std::to_string(text.size()) + " bytes: over the 1 MiB limit";
        return std::nullopt;
    }
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) return fail(LineOf(text, nul), "NUL byte");

    ValueMap values;
    std::size_t pos = 0, line = 0;
    bool ended = false;
    while (pos < text.size()) {
        ++line;
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) return fail(line, "line not ended by \\n (file cut short?)");
        const std::string_view l = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (ended) return fail(line, "text after the end line");
        if (line == 1) {
            if (l != kHeader) return fail(line, "bad header, expected \"cellfall-store 1\"");
            continue;
        }
        const std::size_t sp = l.find(' ');
        if (sp == std::string_view::npos) return fail(line, "expected \"key value\"");
        const std::string_view key = l.substr(0, sp), number = l.substr(sp + 1);
        if (key == kEndKey) {
            std::size_t count = 0;
            if (ParseDecimal(number, false, count) != Number::Ok) return fail(line, "bad end line");
            if (count != values.size())
                return fail(line, "end line counts " + std::to_string(count) + " entries, found " +
                                      std::to_string(values.size()));
            ended = true;
            continue;
        }
        if (!ValidKey(key)) return fail(line, "bad key");
        int value = 0;
        switch (ParseDecimal(number, true, value)) {
            case Number::Bad: return fail(line, "bad value");
            case Number::OutOfRange: return fail(line, "value out of range");
            case Number::Ok: break;
        }
        if (values.contains(key)) return fail(line, "duplicate key");
        if (!values.empty() && key < values.rbegin()->first) return fail(line, "key out of order");
        values.emplace_hint(values.end(), std::string(key), value);
    }
    if (line == 0) return fail(1, "empty file, expected header");
    if (!ended) return fail(line + 1, "missing end line (file cut short?)");
    return values;
}

std::string Store::Serialize(const ValueMap& values) {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, value] : values) {
        out += key;
        out += ' ';
        out += std::to_string(value);
        out += '\n';
    }
    out += "end " + std::to_string(values.size()) + "\n";
    return out;
}

void Store::Reset() {
    values_.clear();
    reportedKeys_.clear();
    folder_.clear();
    file_.clear();
    log_ = nullptr;
    writeCount_ = 0;
    dirty_ = false;
    writeFailing_ = false;
}

void Store::Report(const std::string& line) {
    if (log_) log_->Write(line);
}

void Store::OpenInMemory() { Reset(); }

bool Store::Open(const fs::path& folder, Log& log) {
    Reset();
    log_ = &log;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && !fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        Report("store: cannot create folder " + folder.string() + ": " + ec.message() + "; keeping values in memory");
        return false;
    }
    // Listing the folder is the cheapest proof that files in it can be found at all.
    fs::directory_iterator probe(folder, ec);
    if (ec) {
        Report("store: cannot read folder " + folder.string() + ": " + ec.message() + "; keeping values in memory");
        return false;
    }
    folder_ = folder;
    file_ = folder / "store.txt";
    Load();
    return true;
}

void Store::Load() {
    std::error_code ec;
    const fs::file_status st = fs::status(file_, ec);
    if (st.type() == fs::file_type::not_found) return;
    if (ec) {
        Report("store: cannot examine " + file_.string() + ": " + ec.message() + "; starting empty");
        return;
    }
    if (!fs::is_regular_file(st)) {
        Report("store: " + file_.string() + " is not a regular file; starting empty");
        return;
    }

    std::string failure;
    std::string text;
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failure = "cannot be read: " + ErrnoText(errno);
    } else {
        // One byte past the limit is enough for the parser to see the file is too big.
        char buf[16384];
        while (text.size() <= kMaxFileBytes) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failure = "cannot be read: " + ErrnoText(errno);
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    if (failure.empty()) {
        std::string error;
        if (auto parsed = Parse(text, &error)) {
            values_ = std::move(*parsed);
            return;
        }
        failure = error;
    }
    std::string asideFailure;
    const fs::path aside = KeepAside(asideFailure);
    if (aside.empty())
        Report("store: " + file_.string() + " " + failure + "; could not keep it aside (" + asideFailure +
               "), starting empty");
    else
        Report("store: " + file_.string() + " " + failure + "; kept aside as " + aside.string() + ", starting empty");
}

fs::path Store::KeepAside(std::string& failure) {
    // A damaged file may be all that is left of a player's scores, so it is never overwritten.
    for (int n = 0; n < 1000; ++n) {
        fs::path candidate = file_;
        candidate += n == 0 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(candidate, ec).type() != fs::file_type::not_found) continue;
        if (::rename(file_.c_str(), candidate.c_str()) != 0) {
            failure = ErrnoText(errno);
            return {};
        }
        return candidate;
    }
    failure = "too many damaged copies already";
    return {};
}

bool Store::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

int Store::Get(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Store::Set(std::string_view key, int value) {
    if (!ValidKey(key)) {
        if (reportedKeys_.size() < kMaxReportedKeys && reportedKeys_.emplace(key).second)
            Report("store: ignoring invalid key " + Printable(key) +
                   " (keys are 1 to 64 of A-Z a-z 0-9 _ . - and not \"end\")");
        return;
    }
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
        dirty_ = true;
    } else if (it->second != value) {
        it->second = value;
        dirty_ = true;
    }
}

bool Store::Flush() {
    if (!dirty_) return true;
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    std::string failure;
    if (!WriteFileAtomically(file_, Serialize(values_), failure)) {
        if (!writeFailing_)
            Report("store: cannot write " + file_.string() + ": " + failure + "; keeping values in memory");
        writeFailing_ = true;
        return false;
    }
    if (writeFailing_) Report("store: " + file_.string() + " written again");
    writeFailing_ = false;
    dirty_ = false;
    ++writeCount_;
    return true;
}

}  // namespace eng
