#include "services/catalogue_writing.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "common/file_replacement.h"
#include "common/json_places.h"
#include "services/bookmark_services.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr mode_t kNewFileMode = 0644;

// A JSON string literal; text that is not UTF-8 gets U+FFFD in its place,
// which the check after the insertion then finds different from the service.
std::string Quoted(const std::string& text) {
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The entry's text with every line after the first begun by `nl` and `prefix`.
std::string EntryText(const CatalogueService& service, std::string_view prefix,
                      std::string_view nl) {
  std::vector<std::pair<const char*, std::string>> form = {{"addPage", service.addPage}};
  if (!service.recognise.empty()) form.emplace_back("recognise", service.recognise);
  const FormSelectors& s = service.selectors;
  for (const auto& [key, selector] :
       {std::pair{"url", &s.url}, std::pair{"title", &s.title},
        std::pair{"description", &s.description}, std::pair{"tags", &s.tags}})
    if (!selector->empty()) form.emplace_back(key, *selector);
  if (service.tagStyle != TagStyle::kAsTyped)
    form.emplace_back("tagStyle", std::string(TagStyleName(service.tagStyle)));

  const std::string next = std::string(nl) + std::string(prefix);
  std::string text = "{" + next + "  \"id\": " + Quoted(service.id) + "," + next +
                     "  \"name\": " + Quoted(service.name) + "," + next + "  \"form\": {";
  for (std::size_t i = 0; i < form.size(); ++i)
    text += next + "    \"" + form[i].first + "\": " + Quoted(form[i].second) +
            (i + 1 < form.size() ? "," : "");
  return text + next + "  }" + next + "}";
}

// The line end the text uses: that of its first line.
std::string_view LineEndOf(std::string_view text) {
  const std::size_t lf = text.find('\n');
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

std::size_t LineStart(std::string_view text, std::size_t pos) {
  const std::size_t end = text.find_last_of("\r\n", pos == 0 ? 0 : pos - 1);
  return pos == 0 || end == std::string_view::npos ? 0 : end + 1;
}

// The blanks that begin the line holding `pos`.
std::string_view IndentAt(std::string_view text, std::size_t pos) {
  const std::size_t start = LineStart(text, pos);
  const std::size_t end = text.find_first_not_of(" \t", start);
  return text.substr(start, std::min(end, pos) - start);
}

bool BeginsLine(std::string_view text, std::size_t pos) {
  return LineStart(text, pos) + IndentAt(text, pos).size() == pos;
}

// The entry as the reader gives it back: the file holds no colour for it, and
// an empty recognition prefix reads as the add page.
CatalogueService AsReadBack(CatalogueService service) {
  service.colour = CatalogueService().colour;
  if (service.recognise.empty()) service.recognise = service.addPage;
  return service;
}

std::vector<std::string> IdsInText(std::string_view text) {
  std::vector<std::string> ids;
  try {
    const json document = json::parse(text.begin(), text.end());
    const auto list = document.is_object() ? document.find("services") : document.end();
    if (list == document.end() || !list->is_array()) return ids;
    for (const json& entry : *list) {
      const auto id = entry.is_object() ? entry.find("id") : entry.end();
      if (id != entry.end() && id->is_string()) ids.push_back(id->get<std::string>());
    }
  } catch (const json::exception&) {
  }
  return ids;
}

// Why the reader passes over the entry at `index` (from 1) of the list.
std::string ReasonPassedOver(const CatalogueReading& reading, std::size_t index) {
  for (const PassedOverEntry& entry : reading.passedOver)
    if (entry.index == index) return entry.reason;
  return "запись читается иначе, чем задана";
}

CatalogueInsertion Refused(std::string error) {
  CatalogueInsertion insertion;
  insertion.error = std::move(error);
  return insertion;
}

CatalogueSave NotSaved(std::string error) {
  CatalogueSave save;
  save.error = std::move(error);
  return save;
}

}  // namespace

std::string FormServiceEntryText(const CatalogueService& service, int indent) {
  return EntryText(service, std::string(static_cast<std::size_t>(std::max(indent, 0)), ' '), "\n");
}

std::string NewServiceId(std::string_view host, const std::vector<std::string>& taken) {
  std::string lower(host);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string_view rest = lower;
  if (rest.starts_with("www.")) rest.remove_prefix(4);
  std::string base;
  for (std::size_t i = 0; i < rest.size() && base.size() < kMaxServiceIdLength; ++i) {
    const char c = rest[i];
    if (IsServiceIdCharacter(c)) {
      base += c;
      continue;
    }
    base += '-';
    // A character of several bytes becomes one "-".
    if (static_cast<unsigned char>(c) >= 0xC0)
      while (i + 1 < rest.size() && (static_cast<unsigned char>(rest[i + 1]) & 0xC0) == 0x80) ++i;
  }
  if (base.empty()) base = "service";
  const auto isFree = [&](const std::string& id) {
    return !FindService(id) && std::find(taken.begin(), taken.end(), id) == taken.end();
  };
  if (isFree(base)) return base;
  for (std::size_t n = 2;; ++n) {
    const std::string suffix = "-" + std::to_string(n);
    const std::string id = base.substr(0, kMaxServiceIdLength - suffix.size()) + suffix;
    if (isFree(id)) return id;
  }
}

CatalogueInsertion InsertServiceEntry(std::string_view fileText, const CatalogueService& service,
                                      const std::string& file) {
  if (service.IsShare()) return Refused("Сохраняется только сервис с формой.");
  const CatalogueReading before = ReadServiceCatalogue(fileText, file);
  if (before.failure) {
    CatalogueInsertion insertion;
    insertion.outcome = CatalogueInsertion::Outcome::kNotACatalogue;
    return insertion;
  }
  const auto members = FindTopMembers(fileText, "services");
  if (!members || members->size() != 1 || !members->front().isList)
    return Refused("В файле сервисов список «services» задан не один раз; сервис не сохранён.");
  const std::vector<std::string> ids = IdsInText(fileText);
  if (std::find(ids.begin(), ids.end(), service.id) != ids.end())
    return Refused("В файле сервисов уже есть сервис с id «" + service.id + "».");

  // The new entry goes after the last one, before the blanks that lead to the
  // closing bracket, so that the bracket keeps its place in the layout; it
  // takes the indentation of the entry before it when that one begins a line.
  const JsonMemberPlace& list = members->front();
  const std::string_view nl = LineEndOf(fileText);
  std::size_t at;
  std::string inserted;
  if (list.items.empty()) {
    const std::string_view listIndent = IndentAt(fileText, list.value.begin);
    const std::string indent = std::string(listIndent) + "  ";
    at = list.value.begin + 1;
    inserted = std::string(nl) + indent + EntryText(service, indent, nl);
    const std::string_view inside = fileText.substr(at, list.value.end - 1 - at);
    if (inside.find_first_of("\r\n") == std::string_view::npos)
      inserted += std::string(nl) + std::string(listIndent);
  } else {
    const JsonSpan last = list.items.back();
    const std::string indent = BeginsLine(fileText, last.begin)
                                   ? std::string(IndentAt(fileText, last.begin))
                                   : std::string(IndentAt(fileText, list.value.begin)) + "  ";
    at = last.end;
    inserted = "," + std::string(nl) + indent + EntryText(service, indent, nl);
  }
  std::string text(fileText.substr(0, at));
  text += inserted;
  text += fileText.substr(at);

  const CatalogueReading after = ReadServiceCatalogue(text, file);
  const std::vector<CatalogueService>& old = before.services;
  const bool same = !after.failure && after.services.size() == old.size() + 1 &&
                    std::equal(old.begin(), old.end(), after.services.begin()) &&
                    after.services.back() == AsReadBack(service);
  if (!same)
    return Refused("Сервис «" + service.name +
                   "» не сохранён: " + ReasonPassedOver(after, list.items.size() + 1));
  CatalogueInsertion insertion;
  insertion.outcome = CatalogueInsertion::Outcome::kInserted;
  insertion.text = std::move(text);
  return insertion;
}

CatalogueSave AddUserService(const std::string& path, const CatalogueService& service) {
  UserServicesFile file = ReadUserServicesFile(path);
  if (file.target.empty())
    return NotSaved("Файл сервисов — ссылка, которая не ведёт к файлу: " + path);
  const std::string& target = file.target;
  const std::string& old = file.text;
  const FileRead read = file.read;
  const mode_t mode = read == FileRead::kRead ? file.mode : kNewFileMode;
  bool keepOld = read == FileRead::kFailed;
  CatalogueInsertion insertion;
  if (read == FileRead::kRead) {
    insertion = InsertServiceEntry(old, service, target);
    if (insertion.outcome == CatalogueInsertion::Outcome::kRefused)
      return NotSaved(insertion.error);
    keepOld = insertion.outcome == CatalogueInsertion::Outcome::kNotACatalogue;
  }
  if (read != FileRead::kRead || keepOld) {
    // The new file is checked before the old one is touched.
    insertion = InsertServiceEntry(kEmptyCatalogueText, service, target);
    if (insertion.outcome != CatalogueInsertion::Outcome::kInserted)
      return NotSaved(insertion.error);
  }

  fs::path folder = fs::path(target).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  fs::create_directories(folder, error);
  // What counts is that a folder is there afterwards.
  if (!fs::is_directory(folder, error))
    return NotSaved("Не удалось создать папку " + folder.string() + ".");
  CatalogueSave save;
  if (keepOld && !KeepCopy(target, read == FileRead::kRead ? &old : nullptr, &save.backup))
    return NotSaved(
        "Файл сервисов не прочитан, а копию его сохранить не удалось; сервис не сохранён.");
  if (!ReplaceFile(folder.string(), target, insertion.text, mode)) {
    save.error = "Не удалось записать файл сервисов " + target + ".";
    return save;
  }
  save.saved = true;
  return save;
}

std::vector<std::string> IdsInUserFile(const std::string& path) {
  const UserServicesFile file = ReadUserServicesFile(path);
  return file.read == FileRead::kRead ? IdsInText(file.text) : std::vector<std::string>{};
}

}  // namespace quillbay
