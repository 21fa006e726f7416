#pragma once
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay::test {

// Every byte as %XX, for the fixture servers' control addresses.
inline std::string PercentEncode(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
    out += buf;
  }
  return out;
}

// The text after the first occurrence of `marker` (exact, case-sensitive);
// empty when it does not occur.
inline std::string TextAfter(std::string_view marker, std::string_view text) {
  const auto pos = text.find(marker);
  if (pos == std::string_view::npos) return {};
  return std::string(text.substr(pos + marker.size()));
}

// How often `what` occurs in `text`, overlaps included.
inline std::size_t CountOf(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + 1)) {
    ++n;
  }
  return n;
}

// Each run of blanks and line breaks as one blank: a label wrapped to its
// width (which the fonts decide) compares with the text it was given.
inline std::string FoldBlanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Sets (or, with nullptr, removes) an environment variable for the life of
// the object, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // The same with nullopt for "removed".
  ScopedEnv(const char* name, const std::optional<std::string>& value)
      : ScopedEnv(name, value ? value->c_str() : nullptr) {}
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace quillbay::test
