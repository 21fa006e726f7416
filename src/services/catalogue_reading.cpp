#include "services/catalogue_reading.h"

#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "common/embedded_resources.h"
#include "common/file_replacement.h"
#include "common/russian_counts.h"
#include "common/text.h"
#include "services/bookmark_services.h"
#include "services/share_address.h"
#include "services/share_texts.h"

namespace quillbay {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxNameLength = 40;

std::optional<std::uint32_t> ParseColour(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text.substr(1)) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// An entry that cannot be used; the reason names what is wrong with it.
// `reason` goes into the notes on standard error, `forUser` into a notice.
struct BadEntry {
  std::string reason;
  std::string forUser;
};

std::string Quoted(std::string_view key) { return "«" + std::string(key) + "»"; }

// The placeholders of `pattern` when each is one of `allowed`.
template <std::size_t N>
std::vector<std::string> CheckedPlaceholders(const std::string& pattern, std::string_view key,
                                             const std::array<std::string_view, N>& allowed) {
  const auto names = PlaceholdersOf(pattern);
  if (!names)
    throw BadEntry{"\"" + std::string(key) + "\" has an unmatched brace",
                   "в " + Quoted(key) + " непарная фигурная скобка"};
  for (const std::string& name : *names)
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      throw BadEntry{"\"" + std::string(key) + "\" has an unknown placeholder {" + name + "}",
                     "в " + Quoted(key) + " неизвестная подстановка {" + name + "}"};
  return *names;
}

class EntryReader {
 public:
  EntryReader(const json& entry, std::vector<std::string>& notes, std::string where)
      : entry_(entry), notes_(notes), where_(std::move(where)) {}

  CatalogueService Read() {
    if (!entry_.is_object()) throw BadEntry{"is not an object", "запись — не объект JSON"};
    CatalogueService service;
    service.id = RequiredText("id");
    if (!IsServiceId(service.id))
      throw BadEntry{"\"id\" must be 1 to " + std::to_string(kMaxServiceIdLength) +
                         " of a-z, 0-9, \"_\" and \"-\"",
                     "«id» — от 1 до " +
                         Counted(static_cast<double>(kMaxServiceIdLength), kSignWordGenitive) +
                         " из a-z, 0-9, «_» и «-»"};
    where_ += " \"" + service.id + "\"";
    if (FindService(service.id))
      throw BadEntry{"has the id of one of the thirteen services, which stay as they are",
                     "это id одного из тринадцати сервисов, а они остаются как есть"};
    service.name = RequiredText("name");
    if (CodePointCount(service.name) > kMaxNameLength)
      throw BadEntry{
          "\"name\" is longer than " + std::to_string(kMaxNameLength) + " characters",
          "название длиннее " + Counted(static_cast<double>(kMaxNameLength), kSignWordGenitive)};
    if (const json* colour = Find("colour")) {
      const auto value =
          colour->is_string() ? ParseColour(colour->get<std::string>()) : std::nullopt;
      if (!value)
        throw BadEntry{"\"colour\" must be \"#RRGGBB\"", "«colour» должен быть «#RRGGBB»"};
      service.colour = *value;
    }
    const json* share = Find("share");
    const json* form = Find("form");
    if ((share != nullptr) == (form != nullptr))
      throw BadEntry{"needs either \"share\" or \"form\"", "нужен либо «share», либо «form»"};
    if (share)
      ReadShare(*share, service);
    else
      ReadForm(*form, service);
    if (const json* appId = Find("appId")) {
      const std::string digits = appId->is_string() ? appId->get<std::string>() : std::string();
      if (digits.empty() || digits.size() > kMaxAppIdLength ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw BadEntry{
            "\"appId\" must be a text of 1 to " + std::to_string(kMaxAppIdLength) + " digits",
            "«appId» — текст из цифр, от 1 до " + std::to_string(kMaxAppIdLength)};
      service.appId = digits;
    }
    for (const auto& [key, value] : entry_.items())
      if (!Known(key, {"id", "name", "colour", "share", "form", "text", "html", "limit", "counted",
                       "addressLength", "appId", "documentation", "unconfirmed"}))
        notes_.push_back(where_ + ": unknown key \"" + key + "\" passed over");
    return service;
  }

 private:
  static bool Known(const std::string& key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }

  const json* Find(const char* key) const {
    const auto found = entry_.find(key);
    return found == entry_.end() ? nullptr : &*found;
  }

  std::string RequiredText(const char* key) const {
    const json* value = Find(key);
    if (!value || !value->is_string() || value->get<std::string>().empty())
      throw BadEntry{"needs a text \"" + std::string(key) + "\"", "нужен текст " + Quoted(key)};
    return value->get<std::string>();
  }

  std::size_t Count(const char* key) const {
    const json* value = Find(key);
    if (!value) return 0;
    if (!value->is_number_unsigned() || value->get<std::uint64_t>() < 1 ||
        value->get<std::uint64_t>() > 100000)
      throw BadEntry{"\"" + std::string(key) + "\" must be a whole number from 1",
                     Quoted(key) + " — целое число от 1"};
    return static_cast<std::size_t>(value->get<std::uint64_t>());
  }

  void ReadShare(const json& share, CatalogueService& service) {
    if (!share.is_string() || share.get<std::string>().empty())
      throw BadEntry{"\"share\" must be an address", "«share» должен быть адресом"};
    service.address = share.get<std::string>();
    const bool web = IsWebAddress(service.address);
    if (!web && !StartsWithIgnoreCase(service.address, "mailto:"))
      throw BadEntry{"\"share\" has a scheme other than http, https and mailto",
                     "у адреса «share» схема не http, https и не mailto"};
    const auto names = CheckedPlaceholders(service.address, "share", kAddressPlaceholders);
    const bool instance = std::find(names.begin(), names.end(), "instance") != names.end();
    // The instance stands for the host and nothing else.
    if (instance && !StartsWithIgnoreCase(service.address, "https://{instance}/") &&
        !StartsWithIgnoreCase(service.address, "http://{instance}/"))
      throw BadEntry{"{instance} must be the whole host: \"https://{instance}/...\"",
                     "{instance} заменяет только имя сервера целиком: «https://{instance}/...»"};
    if (instance && std::count(names.begin(), names.end(), "instance") > 1)
      throw BadEntry{"{instance} may stand once", "{instance} может стоять только один раз"};
    const bool usesText = std::find(names.begin(), names.end(), "text") != names.end();
    if (const json* text = Find("text")) {
      if (!text->is_string())
        throw BadEntry{"\"text\" must be a text", "«text» должен быть текстом"};
      service.text = text->get<std::string>();
      CheckedPlaceholders(service.text, "text", kTextPlaceholders);
    } else if (usesText) {
      throw BadEntry{"uses {text} without a \"text\"", "есть {text}, но нет «text»"};
    }
    if (const json* html = Find("html")) {
      if (!html->is_boolean())
        throw BadEntry{"\"html\" must be true or false", "«html» — true или false"};
      service.htmlText = html->get<bool>();
    }
    service.limit = Count("limit");
    service.addressLength = Count("addressLength");
    if (const json* counted = Find("counted")) {
      if (!counted->is_string())
        throw BadEntry{"\"counted\" must be a text", "«counted» должен быть текстом"};
      service.counted = counted->get<std::string>();
      static constexpr std::array<std::string_view, 7> kCountedPlaceholders = {
          "url", "title", "description", "tags", "hashtags", "hashtagnames", "text"};
      CheckedPlaceholders(service.counted, "counted", kCountedPlaceholders);
    }
  }

  void ReadForm(const json& form, CatalogueService& service) {
    if (!form.is_object())
      throw BadEntry{"\"form\" must be an object", "«form» должен быть объектом"};
    const auto text = [&](const char* key) -> std::string {
      const auto found = form.find(key);
      if (found == form.end()) return {};
      if (!found->is_string())
        throw BadEntry{"\"form\" \"" + std::string(key) + "\" must be a text",
                       "«form» " + Quoted(key) + " должен быть текстом"};
      return found->get<std::string>();
    };
    service.addPage = text("addPage");
    if (!IsWebAddress(service.addPage))
      throw BadEntry{"\"form\" needs an http or https \"addPage\"",
                     "в «form» нужен адрес http или https в «addPage»"};
    if (!PlaceholdersOf(service.addPage) || !PlaceholdersOf(service.addPage)->empty())
      throw BadEntry{"\"addPage\" takes no placeholders", "в «addPage» не бывает подстановок"};
    service.recognise = text("recognise");
    if (service.recognise.empty()) service.recognise = service.addPage;
    if (!IsWebAddress(service.recognise))
      throw BadEntry{"\"recognise\" must begin with http:// or https://",
                     "«recognise» должен начинаться с http:// или https://"};
    service.selectors = {text("url"), text("title"), text("description"), text("tags")};
    const FormSelectors& s = service.selectors;
    if (s.url.empty() && s.title.empty() && s.description.empty() && s.tags.empty())
      throw BadEntry{"\"form\" names no field", "в «form» не выбрано ни одного поля"};
    if (const std::string style = text("tagStyle"); !style.empty()) {
      const auto parsed = TagStyleNamed(style);
      if (!parsed)
        throw BadEntry{"\"tagStyle\" \"" + style + "\" is unknown",
                       "«tagStyle» " + Quoted(style) + " программе неизвестен"};
      service.tagStyle = *parsed;
    }
    for (const auto& [key, value] : form.items())
      if (!Known(key, {"addPage", "recognise", "url", "title", "description", "tags", "tagStyle"}))
        notes_.push_back(where_ + ": unknown key \"form\" \"" + key + "\" passed over");
  }

  const json& entry_;
  std::vector<std::string>& notes_;
  std::string where_;
};

// Line and column (from 1, in characters) of the byte at `offset`.
std::pair<int, int> LineAndColumn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart = before.rfind('\n');
  const std::string_view lineText =
      before.substr(lineStart == std::string_view::npos ? 0 : lineStart + 1);
  return {line, 1 + static_cast<int>(CodePointCount(lineText))};
}

}  // namespace

CatalogueReading ReadServiceCatalogue(std::string_view text, const std::string& file) {
  CatalogueReading reading;
  json document;
  try {
    document = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // e.byte is the 1-based position of the byte where parsing stopped: the
    // last character of the token that could not be taken.
    const auto [line, column] = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string reason = e.what();
    if (const std::size_t colon = reason.find(": ", reason.find("column"));
        colon != std::string::npos)
      reason.erase(0, colon + 2);
    reading.failure = CatalogueFailure{file, line, column, reason, "ошибка в записи JSON"};
    return reading;
  } catch (const json::out_of_range& e) {
    // A number beyond the range of a double ("1e400") stops the parser with
    // this error instead, which quotes the number but gives no place: the
    // number's first appearance in the text is taken as its place.
    std::string reason = e.what();
    if (const std::size_t bracket = reason.find("] "); bracket != std::string::npos)
      reason.erase(0, bracket + 2);
    std::size_t offset = 0;
    const std::size_t open = reason.find('\''), close = reason.rfind('\'');
    if (open != std::string::npos && close > open + 1)
      offset = std::min(text.find(reason.substr(open + 1, close - open - 1)), text.size());
    const auto [line, column] = LineAndColumn(text, offset);
    reading.failure = CatalogueFailure{file, line, column, reason, "число вне допустимых пределов"};
    return reading;
  }
  const auto list = document.is_object() ? document.find("services") : document.end();
  if (!document.is_object() || list == document.end() || !list->is_array()) {
    reading.failure = CatalogueFailure{file, 1, 1, "no list \"services\" at the top",
                                       "в начале файла нет списка «services»"};
    return reading;
  }
  for (const auto& [key, value] : document.items())
    if (key != "services")
      reading.notes.push_back(file + ": unknown key \"" + key + "\" passed over");
  std::set<std::string> ids;
  std::size_t index = 0;
  for (const json& entry : *list) {
    ++index;
    const std::string where = file + ": service " + std::to_string(index);
    try {
      CatalogueService service = EntryReader(entry, reading.notes, where).Read();
      if (!ids.insert(service.id).second)
        throw BadEntry{"\"" + service.id + "\" came before in this file",
                       "id " + Quoted(service.id) + " уже был в этом файле"};
      reading.services.push_back(std::move(service));
    } catch (const BadEntry& bad) {
      std::string named = where;
      if (entry.is_object() && entry.contains("id") && entry["id"].is_string())
        named += " \"" + entry["id"].get<std::string>() + "\"";
      reading.notes.push_back(named + " passed over: " + bad.reason);
      reading.passedOver.push_back({index, bad.forUser});
    }
  }
  return reading;
}

std::vector<CatalogueService> MergeCatalogues(std::vector<CatalogueService> shipped,
                                              const std::vector<CatalogueService>& user) {
  for (const CatalogueService& service : user) {
    const auto same = std::find_if(shipped.begin(), shipped.end(),
                                   [&](const CatalogueService& s) { return s.id == service.id; });
    if (same != shipped.end())
      *same = service;
    else
      shipped.push_back(service);
  }
  return shipped;
}

std::string CatalogueFailureNotice(const CatalogueFailure& failure) {
  std::string where = failure.file;
  if (failure.line > 0)
    where +=
        ", строка " + std::to_string(failure.line) + ", столбец " + std::to_string(failure.column);
  return "Файл сервисов не прочитан: " + where + " (" + failure.forUser +
         "). Сервисы, встроенные в программу, работают как прежде.";
}

UserServicesFile ReadUserServicesFile(const std::string& path) {
  UserServicesFile file;
  if (!FollowLinks(path, file.target)) {
    file.target.clear();
    return file;
  }
  file.read = ReadWholeFile(file.target, file.text, &file.mode);
  struct stat info {};
  file.notAFile = file.read == FileRead::kFailed && stat(file.target.c_str(), &info) == 0 &&
                  !S_ISREG(info.st_mode);
  return file;
}

CatalogueReading LoadServiceCatalogues(const std::string& userFile) {
  const auto shippedText = FindEmbeddedResource("services");
  CatalogueReading combined = ReadServiceCatalogue(
      shippedText.value_or(std::string_view("{\"services\": []}")), "(shipped services)");
  if (userFile.empty()) return combined;
  const UserServicesFile file = ReadUserServicesFile(userFile);
  switch (file.read) {
    case FileRead::kRead:
      break;
    case FileRead::kMissing:
      return combined;
    case FileRead::kFailed:
      // A pipe, a device or a folder in the file's place is no catalogue:
      // it is passed over with a note. A file that is there but cannot be
      // read is said in a box.
      if (file.notAFile)
        combined.notes.push_back(userFile + " passed over: not a regular file");
      else
        combined.failure =
            CatalogueFailure{userFile, 0, 0, "cannot be read", "файл не удалось прочитать"};
      return combined;
  }
  CatalogueReading user = ReadServiceCatalogue(file.text, userFile);
  combined.notes.insert(combined.notes.end(), user.notes.begin(), user.notes.end());
  if (user.failure)
    combined.failure = user.failure;
  else
    combined.services = MergeCatalogues(std::move(combined.services), user.services);
  return combined;
}

}  // namespace quillbay
