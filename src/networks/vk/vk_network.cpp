#include "networks/vk/vk_network.h"

#include "networks/vk/vk_notices.h"
#include "publishing/network_notices.h"

namespace quillbay {

namespace {

const VkOwnPost& OwnOf(const NetworkPost& post) {
  const auto* own = dynamic_cast<const VkOwnPost*>(post.own.get());
  if (!own) throw NetworkError(NetworkFailure::kRejected, false, "not a ВКонтакте post");
  return *own;
}

VkAccountWall AccountWallOf(const NetworkAccount& account) {
  const auto read = ReadVkAccountName(account.name);
  if (!read)
    throw NetworkError(NetworkFailure::kAuthentication, false,
                       "not a ВКонтакте account: " + account.name,
                       std::make_exception_ptr(VkError(VkErrorKind::kNotSignedIn, account.name)));
  return *read;
}

template <typename Call>
auto Translated(Call&& call) {
  try {
    return call();
  } catch (const VkError& e) {
    throw AsNetworkError(e);
  } catch (const SecretStoreUnavailable& e) {
    throw NetworkError(NetworkFailure::kKeyring, false, e.what(), std::current_exception());
  }
}

// The history keeps the key the post went under (its guid), which the
// shared flow fills in.
PublishedPost AsPublished(const VkPublished& made) { return {made.link, "", made.found, false}; }

}  // namespace

std::string VkAccountName(std::int64_t userId, const VkWall& wall) {
  return std::to_string(userId) + "/" + VkWallSetting(wall);
}

std::optional<VkAccountWall> ReadVkAccountName(std::string_view name) {
  const std::size_t slash = name.find('/');
  if (slash == 0 || slash == std::string_view::npos || slash > 15) return std::nullopt;
  std::int64_t userId = 0;
  for (const char c : name.substr(0, slash)) {
    if (c < '0' || c > '9') return std::nullopt;
    userId = userId * 10 + (c - '0');
  }
  const auto wall = ReadVkWallSetting(name.substr(slash + 1));
  if (userId <= 0 || !wall) return std::nullopt;
  return VkAccountWall{userId, *wall};
}

NetworkPost VkNetwork::MakePost(const CatalogueService&, const PostTexts& texts) const {
  return AsNetworkPost(BuildVkPost(texts), texts);
}

NetworkPost VkNetwork::MakeEditedPost(const CatalogueService&, const PostTexts& texts,
                                      std::string_view text) const {
  const VkPost built = BuildEditedVkPost(texts, text);
  auto own = std::make_shared<VkOwnPost>();
  own->post = built;
  NetworkPost post{texts, built.message, built.length, kVkMessageLimit, {}, own};
  if (auto problem = EditedTextProblem(built.message, "ВКонтакте", built.length, kVkMessageLimit))
    post.problems.push_back(*problem);
  return post;
}

NetworkPost VkNetwork::AsNetworkPost(const VkPost& built, const PostTexts& texts,
                                     std::optional<VkCaptchaAnswer> captcha) {
  auto own = std::make_shared<VkOwnPost>();
  own->post = built;
  own->captcha = std::move(captcha);
  NetworkPost post{texts, built.message, built.length, kVkMessageLimit, {}, own};
  if (!built.Fits()) post.problems.push_back(VkNotice(VkError(VkErrorKind::kTooLong, ""), ""));
  return post;
}

PublishedPost VkNetwork::Publish(HttpExchanger& http, SecretStore& secrets,
                                 const NetworkAccount& account, const NetworkPost& post,
                                 const std::string& key, bool mayExist) const {
  const VkOwnPost& own = OwnOf(post);
  const VkAccountWall where = AccountWallOf(account);
  return Translated([&] {
    VkClient client(http, {account.server, account.signInServer});
    const VkSession session = FreshVkSession(client, secrets, account.appId, where.userId,
                                             std::chrono::system_clock::now());
    try {
      return AsPublished(
          PublishToVk(client, session, where.wall, own.post, key, mayExist, own.captcha));
    } catch (const VkError& e) {
      if (!AsNetworkError(e).MayBeMade()) throw;
      // The answer was lost, perhaps after VK made the post: the wall is
      // asked at once, and the post goes again only on a later press.
      std::optional<VkPublished> found;
      try {
        found = FindVkPost(client, session, where.wall, own.post);
      } catch (const VkError&) {
      }
      if (!found) throw;
      return AsPublished(*found);
    }
  });
}

std::optional<PublishedPost> VkNetwork::LookUp(HttpExchanger& http, SecretStore& secrets,
                                               const NetworkAccount& account,
                                               const NetworkPost& post,
                                               std::chrono::system_clock::time_point) const {
  const VkOwnPost& own = OwnOf(post);
  const VkAccountWall where = AccountWallOf(account);
  return Translated([&]() -> std::optional<PublishedPost> {
    VkClient client(http, {account.server, account.signInServer});
    const VkSession session = FreshVkSession(client, secrets, account.appId, where.userId,
                                             std::chrono::system_clock::now());
    const auto found = FindVkPost(client, session, where.wall, own.post);
    if (!found) return std::nullopt;
    return AsPublished(*found);
  });
}

NetworkError AsNetworkError(const VkError& error) {
  using Kind = VkErrorKind;
  NetworkFailure kind = NetworkFailure::kRejected;
  // A failure on the way or an answer that cannot be read may come after
  // wall.post made the post; the next try looks on the wall first.
  bool mayBeMade = false;
  switch (error.kind()) {
    case Kind::kNotSignedIn:
    case Kind::kSignInRefused:
    case Kind::kSignInAgain:
      kind = NetworkFailure::kAuthentication;
      break;
    case Kind::kRateLimited:
      kind = NetworkFailure::kRateLimited;
      break;
    case Kind::kCaptcha:
    case Kind::kNoRight:
    case Kind::kRejected:
      kind = NetworkFailure::kRejected;
      break;
    case Kind::kTooLong:
      kind = NetworkFailure::kTooLong;
      break;
    case Kind::kServerFailed:
    case Kind::kBadAnswer:
      kind = NetworkFailure::kServer;
      mayBeMade = true;
      break;
    case Kind::kNetwork:
      kind = NetworkFailure::kCommunication;
      mayBeMade = true;
      break;
  }
  return NetworkError(kind, mayBeMade, error.what(), std::make_exception_ptr(error),
                      error.retryAt());
}

}  // namespace quillbay
