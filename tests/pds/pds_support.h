#pragma once
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>

#include "publishing/http_exchange.h"

// The pds group's side of the real server: its address (from the network
// the group's fixture started), accounts and app passwords made for a test,
// and reads of what the repository holds.
namespace quillbay::test {

// The PDS's address, "http://127.0.0.1:<port>"; the test fails without one.
std::string PdsAddress();

struct PdsAccount {
  std::string handle;
  std::string did;
  std::string mainPassword;
  std::string appPassword;
  std::string appPasswordName;
};

// A new account (createAccount) with a new app password (createAppPassword).
PdsAccount MakeAccount(const std::string& prefix);
// Another app password for the account.
std::string MakeAppPassword(PdsAccount& account, const std::string& name);
// Revokes the app password by name, logged in with the main password.
void RevokeAppPassword(const PdsAccount& account, const std::string& name);

// An XRPC GET straight at the PDS; the answer's JSON (status checked).
nlohmann::json XrpcGet(const std::string& methodAndQuery);
// Every app.bsky.feed.post record of the repository.
nlohmann::json ListPosts(const std::string& did);
// The bytes of a blob (com.atproto.sync.getBlob).
std::string GetBlob(const std::string& did, const std::string& cid);

// A folder for the headless sender's output with a systemctl of the test's
// own that answers as a machine without a user manager does, so that no
// user manager of this machine is touched.
std::string SenderFolder();
// The headless sender `program` as the timer starts it: no display,
// `folder` first on PATH, its standard output into `out`.
pid_t StartSender(const std::string& program, const std::string& folder, const std::string& out);
// Waits for the sender to end; it must end well.
void WaitForSender(pid_t sender);
// Whether the sender has ended (well), without waiting.
bool SenderEnded(pid_t sender);

}  // namespace quillbay::test
