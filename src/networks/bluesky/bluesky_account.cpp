#include "networks/bluesky/bluesky_account.h"

#include <nlohmann/json.hpp>

#include "networks/bluesky/bluesky_thread.h"
#include "publishing/answer_fields.h"
#include "publishing/link_card.h"

namespace quillbay {
namespace {

using nlohmann::json;
using Kind = BlueskyError::Kind;

struct KeptSecret {
  std::string appPassword;
  PdsSession session;
};

std::string SecretJson(const std::string& appPassword, const PdsSession& session) {
  return json{{"appPassword", appPassword},
              {"did", session.did},
              {"handle", session.handle},
              {"accessJwt", session.accessJwt},
              {"refreshJwt", session.refreshJwt}}
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

// The keyring's item, read as untrusted as any other input: a session part
// that does not check out is dropped and a new login made instead.
std::optional<KeptSecret> ReadSecret(const std::string& text) {
  const auto object = ParsedObject(text);
  if (!object) return std::nullopt;
  KeptSecret kept;
  kept.appPassword = StringOrEmpty(*object, "appPassword");
  if (kept.appPassword.empty()) return std::nullopt;
  const auto session = ReadSession(text);
  if (session) kept.session = *session;
  return kept;
}

std::string Label(std::string_view handle) { return "Quillbay: Bluesky " + std::string(handle); }

class Session {
 public:
  Session(BlueskyClient& client, SecretStore& secrets, std::string server, std::string handle)
      : client_(client), secrets_(secrets), server_(std::move(server)), handle_(std::move(handle)) {
    const auto text = secrets_.Lookup(kBlueskyServiceId, KeyringAccountName(server_, handle_));
    if (!text) throw BlueskyError(Kind::kNotConnected, "no app password is kept for " + handle_);
    const auto kept = ReadSecret(*text);
    if (!kept) throw BlueskyError(Kind::kNotConnected, "the kept secret cannot be read");
    kept_ = *kept;
    if (kept_.session.accessJwt.empty()) Login();
  }

  const PdsSession& current() const { return kept_.session; }

  // Runs `call`; when the session has ended, refreshes it (or logs in anew)
  // and runs it once more.
  template <typename Call>
  auto With(Call call) {
    try {
      return call(kept_.session);
    } catch (const BlueskyError& e) {
      if (e.kind() != Kind::kSessionEnded) throw;
    }
    Renew();
    return call(kept_.session);
  }

 private:
  void Renew() {
    try {
      kept_.session = client_.RefreshSession(kept_.session.refreshJwt);
      Keep();
    } catch (const BlueskyError& e) {
      if (e.kind() != Kind::kSessionEnded) throw;
      Login();
    }
  }

  void Login() {
    try {
      kept_.session = client_.CreateSession(handle_, kept_.appPassword);
    } catch (const BlueskyError& e) {
      if (e.kind() == Kind::kWrongPassword) throw BlueskyError(Kind::kPasswordRevoked, e.what());
      throw;
    }
    Keep();
  }

  void Keep() {
    secrets_.Store(kBlueskyServiceId, KeyringAccountName(server_, handle_), Label(handle_),
                   SecretJson(kept_.appPassword, kept_.session));
  }

  BlueskyClient& client_;
  SecretStore& secrets_;
  std::string server_, handle_;
  KeptSecret kept_;
};

PublishResult Found(const PdsRecordRef& ref, const std::string& handle,
                    const std::string& recordKey) {
  return {ref.uri, PublishedPostLink(handle, recordKey), true, false};
}

// Makes the record under `key`. A refusal may be the answer to a key
// already taken (400 InvalidRequest, 409, or a 500 from the reference PDS),
// the record made by an earlier request: only the repository can tell, and
// a refusal stands only once it says there is no record. A look-up that
// fails leaves the post as one that may be made. An answer lost on the way
// is looked up too, and only a missing record is sent again (once).
// `found`: the record was there, made by an earlier request.
PdsRecordRef CreateUnderKey(BlueskyClient& client, Session& session, const std::string& key,
                            const std::string& record, bool& found) {
  const auto lookUp = [&] { return client.GetRecord(session.current().did, kPostCollection, key); };
  const auto create = [&](const PdsSession& s) { return client.CreateRecord(s, key, record); };
  found = false;
  for (int attempt = 0;; ++attempt) {
    try {
      return session.With(create);
    } catch (const BlueskyError& e) {
      if (e.kind() == Kind::kRejected) {
        std::optional<PdsRecordRef> ref;
        try {
          ref = lookUp();
        } catch (const BlueskyError& failed) {
          if (failed.kind() == Kind::kRejected) throw BlueskyError(Kind::kBadAnswer, failed.what());
          throw;
        }
        if (!ref) throw;
        found = true;
        return *ref;
      }
      if (e.kind() != Kind::kNetwork && e.kind() != Kind::kServerFailed) throw;
      std::optional<PdsRecordRef> ref;
      try {
        ref = lookUp();
      } catch (const BlueskyError&) {
        throw e;
      }
      if (ref) {
        found = true;
        return *ref;
      }
      if (attempt >= 1) throw;
    }
  }
}

// The link card's picture, uploaded when one can be had.
std::optional<BlobReference> CardThumbnail(HttpExchanger& http, BlueskyClient& client,
                                           Session& session, const std::string& url) {
  const auto picture = FetchThumbnail(http, url).thumbnail;
  if (!picture) return std::nullopt;
  try {
    return session.With([&](const PdsSession& s) {
      return client.UploadBlob(s, picture->bytes, picture->mimeType);
    });
  } catch (const BlueskyError& e) {
    // The card goes without its picture; a session or password problem
    // stops the post below with its own notice.
    if (e.kind() == Kind::kPasswordRevoked || e.kind() == Kind::kRateLimited) throw;
  }
  return std::nullopt;
}

}  // namespace

std::string KeyringAccountName(std::string_view server, std::string_view handle) {
  return std::string(handle) + " " + std::string(server);
}

BlueskyAccount ConnectBlueskyAccount(HttpExchanger& http, SecretStore& secrets,
                                     std::string_view server, std::string_view handle,
                                     std::string_view appPassword) {
  const auto checked = CheckedServer(server);
  if (!checked) throw BlueskyError(Kind::kRejected, "the server address is not usable");
  BlueskyClient client(http, *checked);
  const PdsSession session = client.CreateSession(handle, appPassword);
  // Kept under the handle as typed and as the server gives it, so that
  // either finds it; the server's spelling is the one shown.
  secrets.Store(kBlueskyServiceId, KeyringAccountName(*checked, session.handle),
                Label(session.handle), SecretJson(std::string(appPassword), session));
  return {*checked, session.handle, session.did};
}

void DisconnectBlueskyAccount(SecretStore& secrets, std::string_view server,
                              std::string_view handle) {
  secrets.Remove(kBlueskyServiceId, KeyringAccountName(server, handle));
}

PublishResult PublishToBluesky(HttpExchanger& http, SecretStore& secrets,
                               const PublishRequest& request,
                               std::chrono::system_clock::time_point now) {
  if (!request.post.Fits())
    throw BlueskyError(Kind::kTooLong, "the post is longer than Bluesky allows");
  BlueskyClient client(http, request.server);
  Session session(client, secrets, request.server, request.handle);
  const std::string& key = request.recordKey;
  const auto lookUp = [&] { return client.GetRecord(session.current().did, kPostCollection, key); };

  if (request.mayExist)
    if (const auto ref = lookUp()) return Found(*ref, request.handle, key);

  PublishResult result;
  std::optional<BlobReference> thumbnail;
  if (request.withThumbnail)
    thumbnail = CardThumbnail(http, client, session, request.post.card.url);
  result.thumbnail = thumbnail.has_value();
  const std::string record = PostRecordJson(request.post, RecordTime(now), thumbnail);
  bool found = false;
  const PdsRecordRef ref = CreateUnderKey(client, session, key, record, found);
  if (found) return Found(ref, request.handle, key);
  result.uri = ref.uri;
  result.link = PublishedPostLink(request.handle, key);
  return result;
}

BlueskyThreadResult PublishBlueskyThread(HttpExchanger& http, SecretStore& secrets,
                                         const BlueskyThreadRequest& request,
                                         std::chrono::system_clock::time_point now) {
  if (request.parts.empty() || request.parts.size() != request.recordKeys.size())
    throw BlueskyError(Kind::kRejected, "a thread needs one record key per post");
  for (const BlueskyPost& part : request.parts)
    if (!part.Fits()) throw BlueskyError(Kind::kTooLong, "a post of the thread is too long");
  if (request.pictures.size() > kBlueskyPictureCount)
    throw BlueskyError(Kind::kRejected, "Bluesky takes at most four pictures");
  BlueskyClient client(http, request.server);
  Session session(client, secrets, request.server, request.handle);
  BlueskyThreadResult result;
  // Posts go in order, so after the first one missing in the repository no
  // later one was ever sent: only up to it is anything looked up.
  bool mayExist = request.mayExist;
  for (std::size_t i = 0; i < request.parts.size(); ++i) {
    const std::string& key = request.recordKeys[i];
    std::optional<PdsRecordRef> ref;
    if (mayExist) ref = client.GetRecord(session.current().did, kPostCollection, key);
    if (ref) {
      ++result.found;
    } else {
      mayExist = false;
      std::vector<UploadedPicture> uploaded;
      if (i == 0)
        for (const DescribedPicture& described : request.pictures) {
          const PostPicture& picture = described.picture;
          const BlobReference blob = session.With([&](const PdsSession& s) {
            return client.UploadBlob(s, picture.bytes, picture.mimeType);
          });
          uploaded.push_back({blob, described.alt, picture.width, picture.height});
        }
      std::optional<BlobReference> thumbnail;
      if (i == 0 && request.pictures.empty() && request.withThumbnail)
        thumbnail = CardThumbnail(http, client, session, request.parts[0].card.url);
      std::optional<ReplyTo> reply;
      if (i > 0) reply = ReplyTo{result.records.front(), result.records.back()};
      const std::string record =
          ThreadRecordJson(request.parts[i], RecordTime(now), thumbnail, uploaded, reply);
      bool found = false;
      ref = CreateUnderKey(client, session, key, record, found);
      if (found) ++result.found;
    }
    // A reply names the records it answers by their CID as well: a record
    // without one cannot be answered.
    if (ref->cid.empty()) throw BlueskyError(Kind::kBadAnswer, "the record came without its CID");
    result.records.push_back(*ref);
  }
  result.link = PublishedPostLink(request.handle, request.recordKeys.front());
  return result;
}

}  // namespace quillbay
