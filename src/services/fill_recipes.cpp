#include "services/fill_recipes.h"

namespace quillbay {

std::string_view InputFieldName(InputField field) {
  switch (field) {
    case InputField::kUrl:
      return "адрес";
    case InputField::kTitle:
      return "заголовок";
    case InputField::kDescription:
      return "описание";
    case InputField::kTags:
      break;
  }
  return "теги";
}

namespace {

using K = PageAction::Kind;
using F = InputField;

PageAction Write(std::string_view id, InputField field) { return {K::kWrite, id, field}; }
PageAction Click(int index) { return {K::kSubmitClick, {}, F::kUrl, {}, index}; }
PageAction Display(std::string_view id, std::string_view value) {
  return {K::kDisplay, id, F::kUrl, value};
}
PageAction Notice(std::string_view text) { return {K::kNotice, text}; }
PageAction Flag(bool value) { return {K::kSetFlag, {}, F::kUrl, {}, 0, value}; }

// A single-step recipe: address, title, description and tags into the given
// ids, an empty id meaning the field is not written; all of it one guarded
// block.
FillRecipe Single(std::string_view service, std::string_view url, std::string_view title,
                  std::string_view description, std::string_view tags,
                  TagRule rule = TagRule::kNone) {
  FillStep step;
  const std::pair<std::string_view, InputField> writes[] = {
      {url, F::kUrl}, {title, F::kTitle}, {description, F::kDescription}, {tags, F::kTags}};
  for (const auto& [id, field] : writes)
    if (!id.empty()) step.actions.push_back(Write(id, field));
  step.guarded = step.actions.size();
  return {service, rule, StepFlag::kNone, step, {}};
}

FillStep AllGuarded(std::vector<PageAction> actions) {
  const auto n = actions.size();
  return {std::move(actions), n};
}

}  // namespace

const std::vector<FillRecipe>& FillRecipes() {
  static const std::vector<FillRecipe> recipes = {
      Single("memori", "u_data[url]", "u_data[name]", "u_data[descr]", "u_data[tags]"),
      Single("moemesto", "url", "title", "desc", "tags", TagRule::kMoemesto),
      Single("toodoo", "dig_url", "dig_title", "comment", ""),
      Single("myscoop", "link_URL", "link_title", "link_note", "link_tags", TagRule::kWords),
      Single("ruspace", "bookmark_url", "bookmark_title", "bookmark_desc", "bookmark_tags"),
      Single("yandex", "url", "name", "descr", "tags"),
      Single("bobrdobr", "url", "name", "description", "tags"),
      // This service takes the title in "bm_description" and the description
      // in "bm_notice".
      Single("misterwong", "bm_url", "bm_description", "bm_notice", "bm_tags", TagRule::kWords),
      Single("webmarks", "url", "title", "", "tags"),
      // The notice and the flag follow the block, so the second step comes
      // next even when the first page lacked its fields.
      {"vaau",
       TagRule::kNone,
       StepFlag::kVaau,
       {{Write("storyUrl", F::kUrl), Click(0),
         Notice("В Шаге 2 нажмите еще раз \"заполнить поля\" и выберите категорию"), Flag(true)},
        2},
       AllGuarded(
           {Write("storyTitle", F::kTitle), Write("storyDesc", F::kDescription), Flag(false)})},
      Single("myelect", "ctl00$ContentPlaceHolder1$tbxWebsite", "ctl00$ContentPlaceHolder1$tbxName",
             "ctl00$ContentPlaceHolder1$tbxDescription", "ctl00$ContentPlaceHolder1$tbxKeywords"),
      {"lopas", TagRule::kNone, StepFlag::kLopas,
       AllGuarded({Write("story_url", F::kUrl), Click(1),
                   Notice("Нажмите еще раз \"заполнить поля\""), Flag(true)}),
       AllGuarded({Write("story_title", F::kTitle), Write("story_desc", F::kDescription),
                   Write("story_tags", F::kTags), Flag(false)})},
      {"news2", TagRule::kNone, StepFlag::kNews2,
       AllGuarded({Write("link", F::kUrl), Click(0),
                   Notice("Нажмите еще раз \"заполнить поля\" и выберите категорию"), Flag(true)}),
       AllGuarded({Write("title", F::kTitle), Write("description", F::kDescription),
                   Display("tag_show", "block"), Display("tag_show_link", "none"),
                   Write("f_tags", F::kTags), Flag(false)})},
  };
  return recipes;
}

const FillRecipe* FindRecipe(std::string_view serviceId) {
  for (const auto& recipe : FillRecipes())
    if (recipe.id == serviceId) return &recipe;
  return nullptr;
}

}  // namespace quillbay
