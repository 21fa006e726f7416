#include "pds_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "support/test_environment.h"

extern char** environ;

namespace quillbay::test {
namespace {

using nlohmann::json;

HttpReply Send(const std::string& method, const std::string& path, const json& body = nullptr,
               const std::string& token = {}) {
  HttpExchange request;
  request.method = method;
  request.url = PdsAddress() + path;
  request.headers = {"Accept: application/json"};
  if (!token.empty()) request.headers.push_back("Authorization: Bearer " + token);
  if (!body.is_null()) {
    request.headers.push_back("Content-Type: application/json");
    request.body = body.dump();
  }
  CurlExchanger http;
  return http.Exchange(request, {std::chrono::seconds(5), std::chrono::seconds(30), 16 << 20});
}

json Checked(const HttpReply& reply, const std::string& what) {
  if (reply.status != 200)
    throw std::runtime_error(what + ": HTTP " + std::to_string(reply.status) + " " + reply.body);
  return reply.body.empty() ? json::object() : json::parse(reply.body);
}

std::string Unique() {
  static std::mt19937_64 random(std::random_device{}());
  static const char* kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 8; ++i) out += kLetters[random() % 36];
  return out;
}

std::string MainSession(const PdsAccount& account) {
  return Checked(Send("POST", "/xrpc/com.atproto.server.createSession",
                      {{"identifier", account.handle}, {"password", account.mainPassword}}),
                 "createSession")["accessJwt"];
}

}  // namespace

std::string PdsAddress() {
  const char* state = std::getenv("QB_PDS_STATE");
  if (!state) throw std::runtime_error("QB_PDS_STATE is not set: run the pds group through CTest");
  std::ifstream file(std::string(state) + "/address");
  std::string address;
  std::getline(file, address);
  if (address.empty()) throw std::runtime_error("the pds network did not start");
  return address;
}

PdsAccount MakeAccount(const std::string& prefix) {
  PdsAccount account;
  const std::string id = prefix + Unique();
  account.handle = id + ".test";
  account.mainPassword = "main-" + Unique();
  const json made = Checked(Send("POST", "/xrpc/com.atproto.server.createAccount",
                                 {{"email", id + "@mail.test"},
                                  {"handle", account.handle},
                                  {"password", account.mainPassword}}),
                            "createAccount");
  account.did = made["did"];
  account.appPasswordName = "quillbay";
  account.appPassword = MakeAppPassword(account, account.appPasswordName);
  return account;
}

std::string MakeAppPassword(PdsAccount& account, const std::string& name) {
  return Checked(Send("POST", "/xrpc/com.atproto.server.createAppPassword", {{"name", name}},
                      MainSession(account)),
                 "createAppPassword")["password"];
}

void RevokeAppPassword(const PdsAccount& account, const std::string& name) {
  Checked(Send("POST", "/xrpc/com.atproto.server.revokeAppPassword", {{"name", name}},
               MainSession(account)),
          "revokeAppPassword");
}

json XrpcGet(const std::string& methodAndQuery) {
  return Checked(Send("GET", "/xrpc/" + methodAndQuery), methodAndQuery);
}

json ListPosts(const std::string& did) {
  return XrpcGet("com.atproto.repo.listRecords?repo=" + did +
                 "&collection=app.bsky.feed.post&limit=100")["records"];
}

std::string GetBlob(const std::string& did, const std::string& cid) {
  const HttpReply reply = Send("GET", "/xrpc/com.atproto.sync.getBlob?did=" + did + "&cid=" + cid);
  if (reply.status != 200)
    throw std::runtime_error("getBlob: HTTP " + std::to_string(reply.status));
  return reply.body;
}

pid_t StartSender(const std::string& program, const std::string& folder, const std::string& out) {
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string variable = *e;
    if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        variable.rfind("PATH=", 0) == 0)
      continue;
    variables.push_back(variable);
  }
  const char* path = std::getenv("PATH");
  variables.push_back("PATH=" + folder + ":" + (path ? path : "/usr/bin:/bin"));
  std::vector<char*> env;
  for (auto& v : variables) env.push_back(v.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string SenderFolder() {
  const std::string folder = MakeTempDir("sender");
  {
    std::ofstream fake(folder + "/systemctl");
    fake << "#!/bin/sh\necho \"$@\" >> '" << folder << "/systemctl-calls'\nexit 1\n";
  }
  chmod((folder + "/systemctl").c_str(), 0755);
  return folder;
}

void WaitForSender(pid_t sender) {
  int status = 0;
  ASSERT_EQ(waitpid(sender, &status, 0), sender);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

bool SenderEnded(pid_t sender) {
  int status = 0;
  if (waitpid(sender, &status, WNOHANG) != sender) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return true;
}

}  // namespace quillbay::test
