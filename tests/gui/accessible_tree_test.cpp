#include <atspi/atspi-constants.h>
#include <fcntl.h>
#include <glib.h>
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

#include "app/program_identity_ui.h"
#include "common/product.h"
#include "profile/name_dialog_ui.h"
#include "support/main_window_fixture.h"
#include "widgets/text_label_ui.h"

// Runs through a CTest entry of its own that turns the accessibility bus on
// (QB_TEST_ACCESSIBILITY_BUS, no NO_AT_BRIDGE) inside a D-Bus session of its
// own; the other window tests keep the bus off.
namespace quillbay::test {
namespace {

// Roles are AtspiRole values, as the reader prints them.
struct Node {
  int role;
  std::string name, labelledBy;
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
    if (line.empty()) continue;
    Node node;
    std::istringstream fields(line);
    std::string role;
    std::getline(fields, role, '\t');
    node.role = std::stoi(role);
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
  // The program's names, as it gives them at its start: the desktop id for
  // the desktop, the product's name for people.
  NameProgramForDesktop();
  NameApplicationForPeople();
  EXPECT_STREQ(g_get_prgname(), kDesktopId);
  ServeFeed("1\r\nПервый спонсор\r\nhttp://one.example/\r\n");
  StoreName("Анна");
  Start();
  auto* dialog = new NameDialog(window_, window_->Profile());
  window_->SetNameDialog(dialog);
  dialog->Show();
  ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));

  const std::set<Node> tree = ParseTree(ReadOwnAccessibleTree(60000));
  const Node expected[] = {
      // A screen reader announces the application by this name.
      {ATSPI_ROLE_APPLICATION, "Quillbay", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "memori.ru", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "МоёМесто", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "toodoo", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "myscoop", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "RuSpace", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "Яндекс.Закладки", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "БобрДобр", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "Mister Wong", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "webmarks", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "vaau", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "MyElect", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "Lopas", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "News2", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "заполнить поля", ""},
      {ATSPI_ROLE_PUSH_BUTTON, "сохранить", ""},
      {ATSPI_ROLE_LINK, "блог автора", ""},
      {ATSPI_ROLE_LINK, "написать", ""},
      {ATSPI_ROLE_LINK, "о программе", ""},
      {ATSPI_ROLE_LINK, "новая версия", ""},
      {ATSPI_ROLE_LINK, "предложение для блоггера", ""},
      {ATSPI_ROLE_LINK, "реклама", ""},
      {ATSPI_ROLE_LINK, "мое имя", ""},
      {ATSPI_ROLE_LINK, "Первый спонсор", ""},
      {ATSPI_ROLE_LABEL, "Ссылка спонсора:", ""},
      {ATSPI_ROLE_TEXT, "URL", "URL"},
      {ATSPI_ROLE_TEXT, "Название закладки (поста)", "Название закладки (поста)"},
      {ATSPI_ROLE_TEXT, "Описание", "Описание"},
      {ATSPI_ROLE_TEXT, "Тэги", "Тэги"},
      {ATSPI_ROLE_TEXT, "Введите Ваше имя:", "Введите Ваше имя:"},
  };
  for (const Node& node : expected)
    EXPECT_TRUE(tree.count(node)) << node.role << " \"" << node.name << "\" labelled by \""
                                  << node.labelledBy << "\" is not in the tree";
  EXPECT_FALSE(tree.count(Node{ATSPI_ROLE_APPLICATION, kDesktopId, ""}));
  // Nothing clickable of ours is left without a name.
  for (const Node& node : tree) {
    if (node.role == ATSPI_ROLE_PUSH_BUTTON || node.role == ATSPI_ROLE_LINK) {
      EXPECT_FALSE(node.name.empty()) << "an object of role " << node.role << " without a name";
    }
  }
  dialog->Hide();
}

}  // namespace
}  // namespace quillbay::test
