// quillbay-send-due: the headless sender the systemd user timer starts at a
// scheduled post's time while the program is closed. It needs no display:
// it opens the history and the keyring, sends what is due, writes down what
// came of it, sets the timer for the next post (or removes it) and ends.
#include <unistd.h>

#include <climits>
#include <ctime>
#include <iostream>

#include "browser/website_data.h"
#include "networks/registry.h"
#include "profile/file_name_store.h"
#include "publishing/http_exchange.h"
#include "publishing/post_history.h"
#include "publishing/secret_store.h"
#include "sending/due_sending.h"
#include "sending/user_timer.h"
#include "services/catalogue_reading.h"

namespace {

std::string OwnPath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

int main() {
  using namespace quillbay;
  const WebsiteDataPlaces places = PrepareWebsiteDataPlaces();
  if (places.dataFolder.empty()) {
    std::cerr << "quillbay-send-due: no data folder, so no history to send from\n";
    return 1;
  }
  std::string setAside;
  const auto history = PostHistory::Open(places.dataFolder + "/history.sqlite", &setAside);
  if (!history || history->ReadOnly()) {
    std::cerr << "quillbay-send-due: the history cannot be written, nothing is sent\n";
    return 1;
  }
  const std::string folder = FileNameStore::DefaultFolder();
  const auto catalogue =
      LoadServiceCatalogues(folder.empty() ? "" : folder + "/" + kServicesFileName).services;
  CurlExchanger http;
  KeyringSecretStore keyring;
  const std::int64_t now = std::time(nullptr);
  const DueRun run = SendDuePosts(*history, http, &keyring, catalogue, NetworkOf, now);
  std::cout << "sent " << run.sent.size() << ", failed " << run.failed.size()
            << ", left for the window " << run.asked.size() << ", without an answer yet "
            << run.unanswered.size() << ", waiting for the keyring " << run.waiting.size() << '\n';
  SpawnedCommands commands;
  const TimerResult timer = UpdateSendingTimer(
      UserUnitFolder(), NextSendingTime(ScheduledPosts(*history), now), OwnPath(), commands);
  if (!timer.notice.empty()) std::cerr << "quillbay-send-due: " << timer.notice << '\n';
  return 0;
}
