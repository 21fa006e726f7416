#include "networks/mastodon/mastodon_scheduled.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "networks/mastodon/mastodon_answers.h"
#include "networks/mastodon/mastodon_client.h"

namespace quillbay {
namespace {

using nlohmann::json;

std::optional<MastodonScheduledStatus> ScheduledOf(const json& entity) {
  if (!entity.is_object()) return std::nullopt;
  const auto id = entity.find("id");
  const auto at = entity.find("scheduled_at");
  const auto params = entity.find("params");
  if (id == entity.end() || !id->is_string() || at == entity.end() || !at->is_string() ||
      params == entity.end() || !params->is_object())
    return std::nullopt;
  const auto& idText = id->get_ref<const std::string&>();
  if (idText.size() > 64 || !IsOAuthValue(idText)) return std::nullopt;
  const auto time = ReadIsoTime(at->get_ref<const std::string&>());
  if (!time) return std::nullopt;
  MastodonScheduledStatus scheduled{idText, *time, ""};
  const auto text = params->find("text");
  if (text != params->end() && !text->is_null()) {
    if (!text->is_string()) return std::nullopt;
    scheduled.text = text->get<std::string>();
  }
  return scheduled;
}

}  // namespace

bool MastodonKeepsItself(MastodonTime due, MastodonTime now) {
  return due - now > kMastodonScheduleLead + kMastodonScheduleMargin;
}

std::string MastodonIsoTime(MastodonTime time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return text;
}

std::optional<MastodonScheduledStatus> ReadMastodonScheduledStatus(std::string_view body) {
  return ScheduledOf(json::parse(body, nullptr, false));
}

std::optional<std::vector<MastodonScheduledStatus>> ReadMastodonScheduledStatuses(
    std::string_view body) {
  const json parsed = json::parse(body, nullptr, false);
  // A page is asked for with the most Mastodon gives, 40.
  if (!parsed.is_array() || parsed.size() > static_cast<std::size_t>(kMastodonStatusesPage))
    return std::nullopt;
  std::vector<MastodonScheduledStatus> all;
  for (const json& entity : parsed) {
    auto scheduled = ScheduledOf(entity);
    if (!scheduled) return std::nullopt;
    all.push_back(std::move(*scheduled));
  }
  return all;
}

}  // namespace quillbay
