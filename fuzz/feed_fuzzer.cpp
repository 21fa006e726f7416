// The advert feed's reading of a body: the line buffer, the count line's
// conversion and the whole read through a scripted HTTP client. The count
// rules are checked against a reference written from their description.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adverts/advert_feed.h"
#include "adverts/http_client.h"
#include "adverts/int_conversion.h"
#include "adverts/line_buffer.h"
#include "common/app_error.h"
#include "common/cp1251.h"
#include "common/link_opener.h"
#include "fuzz_check.h"

namespace {

using namespace quillbay;
using fuzz::Check;

// Lines end at CR LF, lone CR or lone LF; a NUL ends the text; a last line
// without a line end counts, an empty text has no lines.
std::vector<std::string> ReferenceLines(std::string_view body) {
  std::string text(body.substr(0, body.find('\0')));
  text += "\r\n";
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// Leading blanks, an optional sign, then decimal digits, or hexadecimal ones
// after "$", "0x" or "0X"; nothing else; the result within 32 bits.
std::optional<std::int32_t> ReferenceCount(const std::string& line) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
  int base = 10;
  if (line.compare(i, 1, "$") == 0) {
    base = 16;
    i += 1;
  } else if (line.compare(i, 2, "0x") == 0 || line.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  }
  const std::string digits = line.substr(std::min(i, line.size()));
  const char* allowed = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) return std::nullopt;
  // Leading zeros do not count towards the range.
  const std::string significant =
      digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  if (significant.size() > 8 + (base == 10 ? 2 : 0)) return std::nullopt;
  const long long magnitude = significant.empty() ? 0 : std::stoll(significant, nullptr, base);
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Answers every request with the body, cut at the request's bound, from a
// queue that the test drains: the answer comes later, as from the network.
class ScriptedClient : public AsyncHttpClient {
 public:
  ScriptedClient(std::string body, std::vector<std::function<void()>>& queue)
      : body_(std::move(body)), queue_(queue) {}
  void Get(const std::string&, RequestBounds bounds, Done done) override {
    HttpAnswer answer{body_.substr(0, bounds.bodyBytes), nullptr};
    queue_.push_back([done = std::move(done), answer] { done(answer); });
  }

 private:
  std::string body_;
  std::vector<std::function<void()>>& queue_;
};

class Label : public AdvertLabel {
 public:
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& utf8) override { caption = utf8; }
  std::string caption = "before";
};

class Timer : public RepeatingTimer {
 public:
  explicit Timer(bool& on) : on_(on) {}
  void Start(std::chrono::milliseconds, std::function<void()>) override { on_ = true; }
  bool IsRunning() const override { return on_; }

 private:
  bool& on_;
};

class Opener : public LinkOpener {
 public:
  bool Open(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  std::vector<std::string> opened;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);

  LineBuffer buffer;
  buffer.AppendBody(body);
  const std::vector<std::string> lines = ReferenceLines(body);
  for (std::size_t i = 0; i <= lines.size(); ++i)
    Check(buffer.Line(static_cast<int>(i)) == (i < lines.size() ? lines[i] : ""), "line");
  Check(buffer.Line(-1).empty(), "line before the first");

  std::optional<std::int32_t> converted;
  try {
    converted = StrToInt(buffer.Line(0));
  } catch (const AppError&) {
  }
  const std::optional<std::int32_t> expected = ReferenceCount(buffer.Line(0));
  Check(converted == expected, "count conversion");

  std::vector<std::function<void()>> queue;
  Label label;
  bool retrying = false, rotating = false;
  Opener opener;
  AdvertFeed feed(std::make_unique<ScriptedClient>(body, queue), "http://127.0.0.1/feed", label,
                  std::make_unique<Timer>(retrying), std::make_unique<Timer>(rotating), opener);
  std::optional<bool> read;
  feed.LoadAdvertFeed([&](std::exception_ptr failure) {
    if (failure) {
      try {
        std::rethrow_exception(failure);
      } catch (const AppError&) {
      }
    }
    read = !failure;
  });
  while (!queue.empty()) {
    const std::function<void()> answer = std::move(queue.front());
    queue.erase(queue.begin());
    answer();
  }
  Check(read.has_value(), "the load ends once its answers are in");
  Check(*read == expected.has_value() || lines.empty() || lines[0].empty(), "read outcome");
  const bool applied = expected && *expected >= 1 && *expected <= kLargestAdvertCount;
  if (applied) {
    for (int k = 1; k <= *expected; ++k) {
      const std::size_t line = static_cast<std::size_t>(2 * k - 1);
      Check(feed.AdvertCaption(k) == Cp1251ToUtf8(line < lines.size() ? lines[line] : ""),
            "caption");
      Check(feed.AdvertUrl(k) == Cp1251ToUtf8(line + 1 < lines.size() ? lines[line + 1] : ""),
            "address");
    }
    Check(label.caption == feed.AdvertCaption(1), "label shows the first advert");
    Check(rotating == (*expected >= 2), "rotation");
    for (int tick = 0; tick < 12; ++tick) feed.OnRotationTimer();
    feed.OnLabelClicked();
    for (const std::string& address : opener.opened)
      Check(address.starts_with("http://") || address.starts_with("https://"),
            "opened a web address");
  } else if (lines.empty() || lines[0].empty()) {
    Check(label.caption == OfflineAdvertText && retrying, "offline");
  } else {
    Check(label.caption == "before", "nothing applied");
  }
  return 0;
}
