// The readers of ВКонтакте's and VK ID's answers take what VK documents and
// nothing else: an answer of another shape, a field of another type or out
// of its range is no answer.
#include "networks/vk/vk_answers.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using nlohmann::json;

std::optional<json> Response(std::string_view body) {
  const auto reply = ReadVkReply(body);
  if (!reply || reply->failure) return std::nullopt;
  return reply->response;
}

TEST(VkAnswers, ReadTheEnvelopeEitherWay) {
  const auto captcha = ReadVkReply(
      R"({"error":{"error_code":14,"error_msg":"Captcha needed","captcha_sid":548813927,)"
      R"("captcha_img":"https://api.vk.com/captcha.php?sid=548813927","request_params":[]}})");
  ASSERT_TRUE(captcha && captcha->failure);
  EXPECT_EQ(captcha->failure->code, 14);
  EXPECT_EQ(captcha->failure->captchaSid, "548813927");
  EXPECT_EQ(captcha->failure->captchaImg, "https://api.vk.com/captcha.php?sid=548813927");
  const auto error = ReadVkReply(R"({"error":{"error_code":214,"error_msg":"Access\n denied"}})");
  ASSERT_TRUE(error && error->failure);
  EXPECT_EQ(error->failure->message, "Access  denied");  // no control character reaches a notice

  for (const char* bad : {
           R"({"response":{"post_id":1},"error":{"error_code":5,"error_msg":"x"}})",
           R"({"error":{"error_code":"5","error_msg":"x"}})",
           R"({"error":{"error_code":0,"error_msg":"x"}})",
           R"({"error":{"error_code":14,"error_msg":"Captcha needed"}})",
           R"({"error":{"error_code":14,"captcha_sid":"1","captcha_img":"javascript:void"}})",
           R"({"error":"User authorization failed"})",
           R"({"ok":true})",
           R"([{"response":1}])",
           "not json",
       })
    EXPECT_FALSE(ReadVkReply(bad)) << bad;
}

TEST(VkAnswers, TakeOnlyResultsOfTheDocumentedShape) {
  const auto groups = ReadVkGroups(
      *Response(R"({"response":{"count":2,"items":[{"id":1001,"name":"Блог","screen_name":"blog",)"
                R"("admin_level":3},{"id":1002,"name":"Без уровня"}]}})"));
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 2u);
  EXPECT_EQ((*groups)[0].adminLevel, 3);
  EXPECT_EQ((*groups)[1].adminLevel, 0);
  EXPECT_EQ((*groups)[1].screenName, "");

  const auto wall = ReadVkWall(*Response(
      R"({"response":{"count":1,"items":[{"id":7,"owner_id":-1001,"date":1767225600,"text":"Т",)"
      R"("attachments":[{"type":"photo","photo":{}},{"type":"link","link":{"url":"https://a.example/"}}]}]}})"));
  ASSERT_TRUE(wall);
  ASSERT_EQ(wall->size(), 1u);
  EXPECT_EQ((*wall)[0].links, std::vector<std::string>{"https://a.example/"});
  EXPECT_EQ(ReadVkPostId(*Response(R"({"response":{"post_id":17}})")), 17);

  const char* badGroups[] = {
      R"({"response":{"count":1,"items":[{"id":"1001","name":"x"}]}})",
      R"({"response":{"count":1,"items":[{"id":-5,"name":"x"}]}})",
      R"({"response":{"count":1,"items":[{"id":5,"name":""}]}})",
      R"({"response":{"count":1,"items":[{"id":5,"name":"x","admin_level":4}]}})",
      R"({"response":{"count":1,"items":[1001]}})",
      R"({"response":[{"id":5,"name":"x"}]})",
  };
  for (const char* bad : badGroups) EXPECT_FALSE(ReadVkGroups(*Response(bad))) << bad;
  const char* badWalls[] = {
      R"({"response":{"items":[{"id":7,"owner_id":0,"date":1}]}})",
      R"({"response":{"items":[{"id":7,"owner_id":1,"date":1,"text":5}]}})",
      R"({"response":{"items":[{"id":7,"owner_id":1,"date":1,"attachments":[{"type":"link"}]}]}})",
      R"({"response":{"items":[{"id":7,"owner_id":1,"date":1,)"
      R"("attachments":[{"type":"link","link":{"url":"file:///etc/passwd"}}]}]}})",
  };
  for (const char* bad : badWalls) EXPECT_FALSE(ReadVkWall(*Response(bad))) << bad;
  for (const char* bad :
       {R"({"response":{"post_id":0}})", R"({"response":{"post_id":"17"}})", R"({"response":17})"})
    EXPECT_FALSE(ReadVkPostId(*Response(bad))) << bad;
}

TEST(VkAnswers, TakeVkIdsTokensWhole) {
  const auto tokens = ReadVkTokens(
      R"({"access_token":"vk2.a.A","refresh_token":"vk2.a.R","expires_in":3600,"user_id":1234567,)"
      R"("state":"s","token_type":"Bearer","id_token":"x"})");
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->accessToken, "vk2.a.A");
  EXPECT_EQ(tokens->refreshToken, "vk2.a.R");
  EXPECT_EQ(tokens->expiresIn, 3600);
  EXPECT_EQ(tokens->userId, 1234567);
  EXPECT_EQ(tokens->deviceId, "");
  EXPECT_EQ(tokens->state, "s");
  for (const char* bad : {
           R"({"access_token":"vk2.a.A","expires_in":3600,"user_id":1})",
           R"({"access_token":"vk2.a.A","refresh_token":"R","expires_in":3600,"user_id":"1"})",
           R"({"access_token":"vk2 a","refresh_token":"R","expires_in":3600,"user_id":1})",
           R"({"access_token":"A","refresh_token":"R","expires_in":0,"user_id":1})",
           R"({"access_token":"A","refresh_token":"R","expires_in":3600,"user_id":1,"state":7})",
           R"({"access_token":"A","refresh_token":"R","expires_in":3600,"user_id":1,"error":"x"})",
       })
    EXPECT_FALSE(ReadVkTokens(bad)) << bad;
  const auto failure =
      ReadVkIdFailure(R"({"error":"invalid_grant","error_description":"code is expired"})");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error, "invalid_grant");
  EXPECT_EQ(failure->description, "code is expired");
  EXPECT_FALSE(ReadVkIdFailure(R"({"error":{"error_code":5}})"));
}

}  // namespace
}  // namespace quillbay
