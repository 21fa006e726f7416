// The recipes against the catalogue: the fill command finds a service's
// recipe by the service's id, so every service needs exactly one.
#include "services/fill_recipes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "services/bookmark_services.h"

namespace quillbay {
namespace {

TEST(FillRecipes, EveryServiceHasExactlyOneRecipeUnderItsId) {
  for (const BookmarkService& service : BookmarkServices()) {
    SCOPED_TRACE(std::string(service.id));
    std::size_t found = 0;
    for (const FillRecipe& recipe : FillRecipes()) found += recipe.id == service.id;
    EXPECT_EQ(found, 1u);
    const FillRecipe* recipe = FindRecipe(service.id);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(recipe->id, service.id);
  }
}

TEST(FillRecipes, EveryRecipeBelongsToAService) {
  for (const FillRecipe& recipe : FillRecipes())
    EXPECT_NE(FindService(recipe.id), nullptr) << recipe.id;
  EXPECT_EQ(FindRecipe("nosuchservice"), nullptr);
  EXPECT_EQ(FindRecipe(""), nullptr);
}

}  // namespace
}  // namespace quillbay
