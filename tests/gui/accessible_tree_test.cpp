#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <tuple>

#include "profile/name_dialog_ui.h"
#include "support/main_window_fixture.h"
#include "widgets/text_label_ui.h"

// Runs through a CTest entry of its own that turns the accessibility bus on
// (QB_TEST_ACCESSIBILITY_BUS, no NO_AT_BRIDGE) inside a D-Bus session of its
// own; the other window tests keep the bus off.
namespace quillbay::test {
namespace {

struct Node {
  std::string role, name, labelledBy;
  bool operator<(const Node& other) const {
    return std::tie(role, name, labelledBy) < std::tie(other.role, other.name, other.labelledBy);
  }
};

// Starts the AT-SPI reader on this program and keeps the event loop running
// while it asks, since every question is answered by this loop. Returns the
// reader's output, or fails the test.
std::string ReadOwnAccessibleTree(int timeoutMs) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string script = FixturePath("accessible_tree.py");
    const std::string pid = std::to_string(getppid());
    execl("/usr/bin/python3", "python3", script.c_str(), pid.c_str(), "20", nullptr);
    _exit(127);
  }
  close(out[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string text;
  int status = -1;
  const bool ended = PumpUntil(
      [&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        return waitpid(child, &status, WNOHANG) == child;
      },
      timeoutMs);
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  EXPECT_TRUE(ended) << "the AT-SPI reader did not finish";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader status " << status;
  return text;
}

std::set<Node> ParseTree(const std::string& text) {
  std::set<Node> nodes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    Node node;
    std::istringstream fields(line);
    std::getline(fields, node.role, '\t');
    std::getline(fields, node.name, '\t');
    std::getline(fields, node.labelledBy, '\t');
    nodes.insert(node);
  }
  return nodes;
}

using AccessibleTreeTest = MainWindowFixture;

TEST_F(AccessibleTreeTest, AScreenReaderHearsEveryControlByNameAndRole) {
  ASSERT_NE(std::getenv("QB_TEST_ACCESSIBILITY_BUS"), nullptr)
      << "needs the accessibility bus: run it through its own CTest entry";
  ServeFeed("1\r\nПервый спонсор\r\nhttp://one.example/\r\n");
  StoreName("Анна");
  Start();
  auto* dialog = new NameDialog(window_, window_->Profile());
  window_->SetNameDialog(dialog);
  dialog->Show();
  ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));

  const std::set<Node> tree = ParseTree(ReadOwnAccessibleTree(60000));
  const Node expected[] = {
      {"push button", "memori.ru", ""},
      {"push button", "МоёМесто", ""},
      {"push button", "toodoo", ""},
      {"push button", "myscoop", ""},
      {"push button", "RuSpace", ""},
      {"push button", "Яндекс.Закладки", ""},
      {"push button", "БобрДобр", ""},
      {"push button", "Mister Wong", ""},
      {"push button", "webmarks", ""},
      {"push button", "vaau", ""},
      {"push button", "MyElect", ""},
      {"push button", "Lopas", ""},
      {"push button", "News2", ""},
      {"push button", "заполнить поля", ""},
      {"push button", "сохранить", ""},
      {"link", "блог автора", ""},
      {"link", "написать", ""},
      {"link", "о программе", ""},
      {"link", "новая версия", ""},
      {"link", "предложение для блоггера", ""},
      {"link", "реклама", ""},
      {"link", "мое имя", ""},
      {"link", "Первый спонсор", ""},
      {"label", "Ссылка спонсора:", ""},
      {"text", "URL", "URL"},
      {"text", "Название закладки (поста)", "Название закладки (поста)"},
      {"text", "Описание", "Описание"},
      {"text", "Тэги", "Тэги"},
      {"text", "Введите Ваше имя:", "Введите Ваше имя:"},
  };
  for (const Node& node : expected)
    EXPECT_TRUE(tree.count(node)) << node.role << " \"" << node.name << "\" labelled by \""
                                  << node.labelledBy << "\" is not in the tree";
  // Nothing clickable of ours is left without a name.
  for (const Node& node : tree) {
    if (node.role == "push button" || node.role == "link") {
      EXPECT_FALSE(node.name.empty()) << "a " << node.role << " without a name";
    }
  }
  dialog->Hide();
}

}  // namespace
}  // namespace quillbay::test
