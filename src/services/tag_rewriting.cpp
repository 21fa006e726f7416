#include "services/tag_rewriting.h"

#include <utility>
#include <vector>

#include "common/text.h"

namespace quillbay {
namespace {

using Replacement = std::pair<std::string_view, std::string_view>;

const std::vector<Replacement>& RulesOf(TagRule rule) {
  static const std::vector<Replacement> none;
  static const std::vector<Replacement> moemesto = {{", ", ","}, {" ", "_"}, {",", " "}};
  static const std::vector<Replacement> words = {{", ", ","}, {",", " "}};
  switch (rule) {
    case TagRule::kMoemesto:
      return moemesto;
    case TagRule::kWords:
      return words;
    case TagRule::kNone:
      break;
  }
  return none;
}

}  // namespace

std::string RewriteTags(TagRule rule, std::string_view tags) {
  std::string text(tags);
  for (const auto& [from, to] : RulesOf(rule)) text = ReplaceAllIgnoreCase(text, from, to);
  return text;
}

}  // namespace quillbay
