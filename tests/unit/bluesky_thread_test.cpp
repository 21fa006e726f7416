// A Bluesky post too long for one post becomes a thread whose records each
// carry their own facets; a post with pictures carries them as
// app.bsky.embed.images with each one's alt and aspect ratio, the link in
// the text's facets instead of a card.
#include "networks/bluesky/bluesky_thread.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "publishing/graphemes.h"
#include "services/catalogue_reading.h"

namespace quillbay {
namespace {

using nlohmann::json;

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

CatalogueService BlueskyEntry() {
  const CatalogueReading reading = LoadServiceCatalogues("/nonexistent/services.json");
  for (const CatalogueService& service : reading.services)
    if (service.id == "bluesky") return service;
  ADD_FAILURE() << "no bluesky in the shipped catalogue";
  return {};
}

TEST(BlueskyThread, EachPartKeepsTheFacetsThatFallInsideIt) {
  const PostTexts texts{"https://blog.example/post", "Заголовок записи",
                        Repeated("Длинное описание записи в блоге. ", 25), "дом, сад"};
  const BlueskyPost whole = WholeBlueskyPost(BlueskyEntry(), texts);
  ASSERT_GT(whole.graphemes, kPostGraphemeLimit);
  const auto parts = BlueskyThreadParts(whole);
  ASSERT_TRUE(parts);
  ASSERT_GE(parts->size(), 3u);
  std::size_t links = 0, tags = 0;
  for (std::size_t i = 0; i < parts->size(); ++i) {
    const BlueskyPost& part = (*parts)[i];
    EXPECT_TRUE(part.Fits()) << i;
    EXPECT_EQ(part.graphemes, GraphemeCount(part.text));
    for (const PostFacet& facet : part.facets) {
      const std::string covered =
          part.text.substr(facet.byteStart, facet.byteEnd - facet.byteStart);
      if (facet.kind == PostFacet::Kind::kLink) {
        EXPECT_EQ(covered, "https://blog.example/post") << i;
        ++links;
      } else {
        EXPECT_EQ(covered, "#" + facet.value) << i;
        ++tags;
      }
    }
    // The card goes with the first post only.
    EXPECT_EQ(part.card.url.empty(), i > 0) << i;
  }
  EXPECT_EQ(links, 1u);
  EXPECT_EQ(tags, 2u);
  EXPECT_TRUE(parts->back().text.ends_with(" " + std::to_string(parts->size()) + "/" +
                                           std::to_string(parts->size())));
}

TEST(BlueskyThread, PicturesTakeTheCardsPlaceAndARepliesNamesItsRootAndParent) {
  BlueskyPost post;
  post.text = "Запись https://blog.example/post";
  post.facets = {{PostFacet::Kind::kLink, 13, 38, "https://blog.example/post"}};
  post.card = {"https://blog.example/post", "Заголовок", "Описание", ""};
  const std::vector<UploadedPicture> pictures = {
      {{"bafkreiaaa", "image/jpeg", 1234}, "Дом на закате", 1200, 800},
      {{"bafkreibbb", "image/png", 99}, "", 300, 300},
  };
  const json record = json::parse(
      ThreadRecordJson(post, "2027-01-04T05:00:00.000Z", std::nullopt, pictures, std::nullopt));
  EXPECT_EQ(record["embed"]["$type"], "app.bsky.embed.images");
  ASSERT_EQ(record["embed"]["images"].size(), 2u);
  const json& first = record["embed"]["images"][0];
  EXPECT_EQ(first["alt"], "Дом на закате");
  EXPECT_EQ(first["image"]["$type"], "blob");
  EXPECT_EQ(first["image"]["ref"]["$link"], "bafkreiaaa");
  EXPECT_EQ(first["image"]["mimeType"], "image/jpeg");
  EXPECT_EQ(first["image"]["size"], 1234);
  EXPECT_EQ(first["aspectRatio"], json({{"width", 1200}, {"height", 800}}));
  EXPECT_EQ(record["embed"]["images"][1]["alt"], "");
  EXPECT_EQ(record["facets"][0]["features"][0]["uri"], "https://blog.example/post");
  EXPECT_FALSE(record.contains("reply"));

  BlueskyPost next;
  next.text = "Продолжение 2/2";
  const json reply =
      json::parse(ThreadRecordJson(next, "2027-01-04T05:00:00.000Z", std::nullopt, {},
                                   ReplyTo{{"at://did:plc:a/app.bsky.feed.post/1", "bafyroot"},
                                           {"at://did:plc:a/app.bsky.feed.post/2", "bafyparent"}}));
  EXPECT_EQ(reply["reply"]["root"],
            json({{"uri", "at://did:plc:a/app.bsky.feed.post/1"}, {"cid", "bafyroot"}}));
  EXPECT_EQ(reply["reply"]["parent"],
            json({{"uri", "at://did:plc:a/app.bsky.feed.post/2"}, {"cid", "bafyparent"}}));
  EXPECT_FALSE(reply.contains("embed")) << "a reply carries no card";
}

}  // namespace
}  // namespace quillbay
