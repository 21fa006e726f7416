// The recipes against the catalogue: the fill command finds a service's
// recipe by the service's id, so every service needs exactly one.
#include "services/fill_recipes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "services/service_catalogue.h"

namespace quillbay {
namespace {

TEST(FillRecipes, EveryServiceHasExactlyOneRecipeUnderItsId) {
  for (const BookmarkService& service : ServiceCatalogue()) {
    SCOPED_TRACE(std::string(service.ServiceId));
    std::size_t found = 0;
    for (const FillRecipe& recipe : FillRecipes()) found += recipe.ServiceId == service.ServiceId;
    EXPECT_EQ(found, 1u);
    const FillRecipe* recipe = FindRecipe(service.ServiceId);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(recipe->ServiceId, service.ServiceId);
  }
}

TEST(FillRecipes, EveryRecipeBelongsToAService) {
  for (const FillRecipe& recipe : FillRecipes())
    EXPECT_NE(FindService(recipe.ServiceId), nullptr) << recipe.ServiceId;
  EXPECT_EQ(FindRecipe("nosuchservice"), nullptr);
  EXPECT_EQ(FindRecipe(""), nullptr);
}

}  // namespace
}  // namespace quillbay
