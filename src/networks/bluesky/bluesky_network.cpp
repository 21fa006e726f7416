#include "networks/bluesky/bluesky_network.h"

#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_notices.h"
#include "networks/bluesky/record_key.h"
#include "publishing/network_notices.h"

namespace quillbay {

std::string_view BlueskyNetwork::Id() const { return kBlueskyServiceId; }

NetworkPost BlueskyNetwork::MakePost(const CatalogueService& service,
                                     const PostTexts& texts) const {
  return AsNetworkPost(BuildBlueskyPost(service, texts), texts);
}

NetworkPost BlueskyNetwork::MakeEditedPost(const CatalogueService&, const PostTexts& texts,
                                           std::string_view text) const {
  const BlueskyPost built = BuildEditedBlueskyPost(texts, text);
  auto own = std::make_shared<BlueskyOwnPost>();
  own->post = built;
  NetworkPost post{texts, built.text, built.graphemes, kPostGraphemeLimit, {}, own};
  // Both limits hold; the bytes only bind a text of long characters, and
  // are named only then.
  auto problem = EditedTextProblem(built.text, "Bluesky", built.graphemes, kPostGraphemeLimit);
  if (!problem)
    problem = EditedTextProblem(built.text, "Bluesky", built.bytes, kPostByteLimit, true);
  if (problem) post.problems.push_back(*problem);
  return post;
}

NetworkPost BlueskyNetwork::AsNetworkPost(const BlueskyPost& built, const PostTexts& texts) {
  auto own = std::make_shared<BlueskyOwnPost>();
  own->post = built;
  NetworkPost post{texts, built.text, built.graphemes, kPostGraphemeLimit, {}, own};
  if (!built.Fits())
    post.problems.push_back(BlueskyNotice(BlueskyError(BlueskyErrorKind::kTooLong, "")));
  return post;
}

std::string BlueskyNetwork::NewKey() const { return NewRecordKey(); }

bool BlueskyNetwork::IsItsKey(std::string_view key) const { return IsRecordKey(key); }

PublishedPost BlueskyNetwork::Publish(HttpExchanger& http, SecretStore& secrets,
                                      const NetworkAccount& account, const NetworkPost& post,
                                      const std::string& key, bool mayExist) const {
  const auto* own = dynamic_cast<const BlueskyOwnPost*>(post.own.get());
  if (!own) throw NetworkError(NetworkFailure::kRejected, false, "not a Bluesky post");
  PublishRequest request;
  request.server = account.server;
  request.handle = account.name;
  request.post = own->post;
  request.recordKey = key;
  request.mayExist = mayExist;
  request.withThumbnail = own->withThumbnail;
  try {
    const PublishResult result =
        PublishToBluesky(http, secrets, request, std::chrono::system_clock::now());
    return {result.link, key, result.hadAlready, result.thumbnail};
  } catch (const BlueskyError& e) {
    throw AsNetworkError(e);
  } catch (const SecretStoreUnavailable& e) {
    throw NetworkError(NetworkFailure::kKeyring, false, e.what(), std::current_exception());
  }
}

NetworkError AsNetworkError(const BlueskyError& error) {
  using Kind = BlueskyErrorKind;
  NetworkFailure kind = NetworkFailure::kRejected;
  switch (error.kind()) {
    case Kind::kWrongPassword:
    case Kind::kPasswordRevoked:
    case Kind::kNotConnected:
    case Kind::kSessionEnded:
      kind = NetworkFailure::kAuthentication;
      break;
    case Kind::kTooLong:
      kind = NetworkFailure::kTooLong;
      break;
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
  // A refusal the server answered made nothing (a refused record only once
  // the repository had none under its key); a lost answer or a server
  // failure may hide a post that was made.
  const bool mayBeMade = error.kind() == Kind::kNetwork || error.kind() == Kind::kServerFailed ||
                         error.kind() == Kind::kBadAnswer;
  return NetworkError(kind, mayBeMade, error.what(), std::make_exception_ptr(error),
                      error.retryAt());
}

}  // namespace quillbay
