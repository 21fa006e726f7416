#include "networks/telegram/telegram_network.h"

#include "networks/telegram/telegram_notices.h"
#include "publishing/network_notices.h"

namespace quillbay {

std::string_view TelegramNetwork::Id() const { return kTelegramServiceId; }

NetworkPost TelegramNetwork::MakePost(const CatalogueService&, const PostTexts& texts) const {
  return AsNetworkPost(BuildTelegramPost(texts), texts);
}

NetworkPost TelegramNetwork::MakeEditedPost(const CatalogueService&, const PostTexts& texts,
                                            std::string_view text) const {
  const TelegramPost built = BuildEditedTelegramPost(texts, text);
  auto own = std::make_shared<TelegramOwnPost>();
  own->post = built;
  NetworkPost post{texts, built.html, built.length, kTelegramMessageLimit, {}, own};
  if (auto problem = EditedTextProblem(text, "Telegram", built.length, kTelegramMessageLimit))
    post.problems.push_back(*problem);
  return post;
}

std::string TelegramNetwork::ShownText(const NetworkPost& post) const {
  return TelegramPlainText(post.text).value_or(post.text);
}

NetworkPost TelegramNetwork::AsNetworkPost(const TelegramPost& built, const PostTexts& texts) {
  auto own = std::make_shared<TelegramOwnPost>();
  own->post = built;
  NetworkPost post{texts, built.html, built.length, kTelegramMessageLimit, {}, own};
  if (!built.Fits())
    post.problems.push_back(TelegramNotice(TelegramError(TelegramErrorKind::kTooLong, ""), ""));
  return post;
}

PublishedPost TelegramNetwork::Publish(HttpExchanger& http, SecretStore& secrets,
                                       const NetworkAccount& account, const NetworkPost& post,
                                       const std::string&, bool) const {
  const auto* own = dynamic_cast<const TelegramOwnPost*>(post.own.get());
  if (!own) throw NetworkError(NetworkFailure::kRejected, false, "not a Telegram message");
  try {
    const TelegramPublishResult result = PublishToTelegram(
        http, secrets, account.server, account.name, own->post, std::chrono::system_clock::now());
    return {result.link, std::to_string(result.messageId), false, false};
  } catch (const TelegramError& e) {
    throw AsNetworkError(e);
  } catch (const SecretStoreUnavailable& e) {
    throw NetworkError(NetworkFailure::kKeyring, false, e.what(), std::current_exception());
  }
}

NetworkError AsNetworkError(const TelegramError& error) {
  using Kind = TelegramErrorKind;
  NetworkFailure kind = NetworkFailure::kRejected;
  switch (error.kind()) {
    case Kind::kWrongToken:
    case Kind::kNotConnected:
      kind = NetworkFailure::kAuthentication;
      break;
    case Kind::kBadChannel:
    case Kind::kChatNotFound:
    case Kind::kNotAdmin:
    case Kind::kCheckRefused:
    case Kind::kRejected:
      kind = NetworkFailure::kRejected;
      break;
    case Kind::kTooLong:
      kind = NetworkFailure::kTooLong;
      break;
    case Kind::kRateLimited:
      kind = NetworkFailure::kRateLimited;
      break;
    case Kind::kServerFailed:
    case Kind::kBadAnswer:
      kind = NetworkFailure::kServer;
      break;
    case Kind::kNetwork:
    case Kind::kMayHaveGoneOut:
      kind = NetworkFailure::kCommunication;
      break;
  }
  // Only sendMessage's lost answer may have made a message: every other
  // call that fails changes nothing.
  return NetworkError(kind, error.kind() == Kind::kMayHaveGoneOut, error.what(),
                      std::make_exception_ptr(error), error.retryAt());
}

}  // namespace quillbay
