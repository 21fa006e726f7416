#include "networks/mastodon/mastodon_network.h"

#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_notices.h"
#include "publishing/network_notices.h"

namespace quillbay {

namespace {

const MastodonOwnPost& OwnOf(const NetworkPost& post) {
  const auto* own = dynamic_cast<const MastodonOwnPost*>(post.own.get());
  if (!own) throw NetworkError(NetworkFailure::kRejected, false, "not a Mastodon status");
  return *own;
}

template <typename Call>
auto Translated(Call&& call) {
  try {
    return call();
  } catch (const MastodonError& e) {
    throw AsNetworkError(e);
  } catch (const SecretStoreUnavailable& e) {
    throw NetworkError(NetworkFailure::kKeyring, false, e.what(), std::current_exception());
  }
}

}  // namespace

std::string_view MastodonNetwork::Id() const { return kMastodonServiceId; }

NetworkPost MastodonNetwork::MakePost(const CatalogueService& service,
                                      const PostTexts& texts) const {
  return MakeStatus(service, texts, MastodonLimits{}, MastodonVisibility::kPublic);
}

NetworkPost MastodonNetwork::MakeStatus(const CatalogueService& service, const PostTexts& texts,
                                        const MastodonLimits& limits,
                                        MastodonVisibility visibility) {
  return AsNetworkPost(BuildMastodonStatus(service, texts, limits), visibility, texts);
}

NetworkPost MastodonNetwork::MakeEditedPost(const CatalogueService&, const PostTexts& texts,
                                            std::string_view text) const {
  return MakeEditedStatus(texts, text, MastodonLimits{}, MastodonVisibility::kPublic);
}

NetworkPost MastodonNetwork::MakeEditedStatus(const PostTexts& texts, std::string_view text,
                                              const MastodonLimits& limits,
                                              MastodonVisibility visibility) {
  const MastodonStatusText built = EditedMastodonStatus(text, limits);
  auto own = std::make_shared<MastodonOwnPost>();
  own->status = built;
  own->visibility = visibility;
  NetworkPost post{texts, built.text, built.counted, built.limit, {}, own};
  if (auto problem = EditedTextProblem(built.text, "сервер Mastodon", built.counted, built.limit))
    post.problems.push_back(*problem);
  return post;
}

NetworkPost MastodonNetwork::AsNetworkPost(const MastodonStatusText& built,
                                           MastodonVisibility visibility, const PostTexts& texts) {
  auto own = std::make_shared<MastodonOwnPost>();
  own->status = built;
  own->visibility = visibility;
  NetworkPost post{texts, built.text, built.counted, built.limit, {}, own};
  if (!built.Fits())
    post.problems.push_back(MastodonNotice(MastodonError(MastodonErrorKind::kTooLong, "")));
  return post;
}

std::string MastodonNetwork::NewKey() const { return NewIdempotencyKey(); }

bool MastodonNetwork::IsItsKey(std::string_view key) const { return IsOAuthValue(key); }

std::optional<std::int64_t> MastodonNetwork::KeyKeptSeconds() const {
  return kMastodonKeyKeptSeconds;
}

PublishedPost MastodonNetwork::Publish(HttpExchanger& http, SecretStore& secrets,
                                       const NetworkAccount& account, const NetworkPost& post,
                                       const std::string& key, bool) const {
  const MastodonOwnPost& own = OwnOf(post);
  const MastodonStatus status = Translated([&] {
    return PublishToMastodon(http, secrets,
                             {account.server, account.name, own.status, own.visibility, key});
  });
  return {status.url, key, false, false};
}

std::optional<PublishedPost> MastodonNetwork::LookUp(
    HttpExchanger& http, SecretStore& secrets, const NetworkAccount& account,
    const NetworkPost& post, std::chrono::system_clock::time_point since) const {
  const auto found = Translated([&] {
    return FindMastodonPost(
        http, secrets, {account.server, account.name, post.texts.url, post.texts.title, since});
  });
  if (!found) return std::nullopt;
  return PublishedPost{found->url, "", true, false};
}

NetworkError AsNetworkError(const MastodonError& error) {
  using Kind = MastodonErrorKind;
  NetworkFailure kind = NetworkFailure::kRejected;
  switch (error.kind()) {
    case Kind::kNotConnected:
    case Kind::kSignInRefused:
    case Kind::kSignInNeeded:
      kind = NetworkFailure::kAuthentication;
      break;
    case Kind::kTooLong:
      kind = NetworkFailure::kTooLong;
      break;
    case Kind::kBadServer:
    case Kind::kRejected:
      kind = NetworkFailure::kRejected;
      break;
    case Kind::kRateLimited:
      kind = NetworkFailure::kRateLimited;
      break;
    case Kind::kServerFailed:
    case Kind::kBadAnswer:
      kind = NetworkFailure::kServer;
      break;
    case Kind::kNetwork:
      kind = NetworkFailure::kCommunication;
      break;
  }
  return NetworkError(kind, MastodonPostMayBeMade(error), error.what(),
                      std::make_exception_ptr(error), error.retryAt());
}

}  // namespace quillbay
