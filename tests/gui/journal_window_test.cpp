// "журнал" in the real window over a history of many posts written through
// the history's own code: listed newest first from the worker, filtered as
// the user types, a post's outcomes below, its link opened in the view,
// its texts taken into the fields as a new round, its place kept.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>

#include "posting/journal_window_ui.h"
#include "publishing/post_history.h"
#include "support/main_window_fixture.h"

namespace quillbay::test {
namespace {

// Pictures for the documentation, by hand: QB_JOURNAL_SCREENSHOTS=<folder>.
const char* ShotsFolder() { return std::getenv("QB_JOURNAL_SCREENSHOTS"); }

constexpr int kPosts = 400;
constexpr std::int64_t kFirstTime = 1767225600;  // 2026-01-01

PostTexts PostNumber(int i) {
  const std::string n = std::to_string(i);
  return {"https://blog.example/" + n + "/",
          (i % 40 == 3 ? "Прогулка у МОРЯ, часть " : "Заметки, выпуск ") + n,
          "Что было за неделю, выпуск " + n + ".", "#заметки"};
}

class JournalWindowTest : public MainWindowFixture {
 protected:
  // A history as years of use leave it: a post a day, each opened on a
  // share page, posted to Bluesky; every tenth one failed on Mastodon.
  void WriteHistory() {
    auto history = PostHistory::Open(historyFile_, nullptr);
    ASSERT_TRUE(history);
    for (int i = 0; i < kPosts; ++i) {
      const std::int64_t at = kFirstTime + i * 86400;
      const auto id = history->AddPost(PostNumber(i), at);
      history->Record(id, {"memori", OutcomeState::kOpened, "", at + 1, "", ""});
      history->Record(
          id, {"bluesky", OutcomeState::kPosted, "", at + 2, "3jzfcijpj2z2" + std::to_string(i),
               sites_->BaseUrl() + "/posted/" + std::to_string(i), "anna.test"});
      if (i % 10 == 0)
        history->Record(id, {"mastodon", OutcomeState::kFailed, "сервер ответил 503", at + 3, "",
                             "", "@anna@m.example"});
    }
  }

  // F10, then Down to "журнал…" and Enter, from inside the menu's own
  // loop, as a blogger without a mouse opens it; the journal once listed.
  JournalWindow* OpenJournalFromMenu() {
    bool opened = false, keysSent = false;
    int downs = 0;
    auto walk = [&](wxMenuEvent& event) {
      event.Skip();
      if (opened || !event.GetMenu()) return;
      opened = true;
      int selectable = 0;
      for (const wxMenuItem* item : event.GetMenu()->GetMenuItems()) {
        if (item->IsSeparator() || !item->IsEnabled()) continue;
        ++selectable;
        if (item->GetItemLabelText().utf8_string() == "журнал…") {
          downs = selectable;
          break;
        }
      }
      wxTheApp->CallAfter([&] {
        wxUIActionSimulator sim;
        for (int i = 0; i < downs; ++i) sim.Char(WXK_DOWN);
        sim.Char(downs > 0 ? WXK_RETURN : WXK_ESCAPE);
        keysSent = true;
      });
    };
    wxWindow* strip = window_->Controls().topStrip;
    strip->Bind(wxEVT_MENU_OPEN, walk);
    wxTextCtrl* field = window_->Controls().tagsField;
    const wxRect r = field->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + std::min(r.width / 2, 40), r.y + r.height / 2);
    PumpFor(30);
    field->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == field; }, 1000);
    sim.Char(WXK_F10);
    EXPECT_TRUE(PumpUntil([&] { return keysSent; }, 5000)) << "the menu came up";
    strip->Unbind(wxEVT_MENU_OPEN, walk);
    EXPECT_GT(downs, 0) << "the menu has \"журнал…\"";
    JournalWindow* journal = nullptr;
    EXPECT_TRUE(PumpUntil([&] {
      for (wxWindow* top : wxTopLevelWindows)
        if ((journal = dynamic_cast<JournalWindow*>(top)) && journal->IsShownOnScreen() &&
            journal->Listed())
          return true;
      return false;
    }));
    return journal;
  }

  JournalWindow* OpenJournal() {
    window_->ShowJournal();
    JournalWindow* journal = window_->Journal();
    EXPECT_TRUE(PumpUntil([&] { return journal->IsShownOnScreen() && journal->Listed(); }));
    return journal;
  }

  static wxListCtrl* ListOf(JournalWindow* journal) {
    return static_cast<wxListCtrl*>(journal->List());
  }

  // Every title the list shows, top to bottom, as the list itself gives them.
  static std::vector<std::string> ShownTitles(JournalWindow* journal) {
    std::vector<std::string> titles;
    wxListCtrl* list = ListOf(journal);
    for (long i = 0; i < list->GetItemCount(); ++i)
      titles.push_back(list->GetItemText(i, 1).utf8_string());
    return titles;
  }

  static bool ShowsPost(JournalWindow* journal, std::size_t line) {
    return journal->Shown() && journal->Shown()->id == journal->Lines().at(line).id;
  }
};

TEST_F(JournalWindowTest, ListsEveryPostNewestFirstWithEachServicesOutcome) {
  WriteHistory();
  StoreName("Анна");
  Start();
  JournalWindow* journal = OpenJournalFromMenu();
  ASSERT_TRUE(journal);
  ASSERT_EQ(journal->GetTitle(), wxString::FromUTF8("журнал"));
  EXPECT_FALSE(journal->IsModal());
  std::vector<std::string> expected;
  for (int i = kPosts - 1; i >= 0; --i) expected.push_back(PostNumber(i).title);
  EXPECT_EQ(ShownTitles(journal), expected);
  wxListCtrl* list = ListOf(journal);
  EXPECT_EQ(list->GetItemText(0, 0).utf8_string(), JournalTime(kFirstTime + (kPosts - 1) * 86400));
  EXPECT_EQ(list->GetItemText(0, 2).utf8_string(), PostNumber(kPosts - 1).url);
  // The newest post, number 399, went everywhere it was sent; the oldest,
  // number 0, failed on Mastodon.
  EXPECT_EQ(list->GetItemText(0, 3).utf8_string(), "опубликовано: Bluesky; открыто: memori.ru");
  EXPECT_EQ(list->GetItemText(kPosts - 1, 3).utf8_string(),
            "не удалось: Mastodon; опубликовано: Bluesky; открыто: memori.ru");
  EXPECT_EQ(journal->Status()->GetLabel().utf8_string(), "Постов в истории: 400");

  // The last post's outcomes, below the list, and its link opened in the view.
  journal->Select(kPosts - 1);
  ASSERT_TRUE(PumpUntil([&] { return ShowsPost(journal, kPosts - 1); }));
  wxListBox* outcomes = journal->Outcomes();
  ASSERT_EQ(outcomes->GetCount(), 3u);
  EXPECT_EQ(outcomes->GetString(0).utf8_string(), "Bluesky (anna.test): опубликовано " +
                                                      JournalTime(kFirstTime + 2) + ", " +
                                                      sites_->BaseUrl() + "/posted/0");
  EXPECT_EQ(outcomes->GetString(1).utf8_string(), "Mastodon (@anna@m.example): не удалось " +
                                                      JournalTime(kFirstTime + 3) +
                                                      ": сервер ответил 503");
  EXPECT_NE(journal->PostText()->GetValue().utf8_string().find("Заголовок: Заметки, выпуск 0"),
            std::string::npos);
  // A screen reader hears the row: the list draws its rows itself.
  wxWindow* rows = list;
  for (wxWindow* child : list->GetChildren())
    if (child->AcceptsFocus()) rows = child;
  const char* heard = atk_object_get_name(gtk_widget_get_accessible(rows->GetHandle()));
  EXPECT_EQ(std::string(heard ? heard : ""),
            "журнал: " + JournalTime(kFirstTime) +
                ", Заметки, выпуск 0, https://blog.example/0/: не удалось: Mastodon; "
                "опубликовано: Bluesky; открыто: memori.ru");
  // No Mastodon account is connected here: nothing to send it again with.
  EXPECT_FALSE(journal->RetryButton()->IsEnabled());
  ASSERT_TRUE(journal->OpenLinkButton()->IsEnabled());

  // Enter on the row opens the published post in the program's view.
  wxUIActionSimulator sim;
  const wxRect r = list->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  ASSERT_TRUE(PumpUntil([&] { return r.Contains(wxGetMousePosition()); }, 3000));
  list->SetFocus();
  // wx names the list as the focus whichever of its windows has it.
  ASSERT_TRUE(PumpUntil(
      [&] { return wxWindow::FindFocus() == list || wxWindow::FindFocus() == rows; }, 3000));
  PumpFor(30);
  sim.Char(WXK_RETURN);
  EXPECT_TRUE(PumpUntil([&] {
    return window_->Browser().CurrentUri() == sites_->BaseUrl() + "/posted/0";
  })) << window_->Browser().CurrentUri();

  if (const char* folder = ShotsFolder()) {
    // A post that Mastodon did not take, near the top.
    journal->Select(9);
    ASSERT_TRUE(PumpUntil([&] { return ShowsPost(journal, 9); }));
    PumpFor(300);
    SaveShot(journal, std::string(folder) + "/journal.png");
  }
}

TEST_F(JournalWindowTest, TheListFollowsTheFilterAsItIsTypedInAnyCase) {
  WriteHistory();
  StoreName("Анна");
  Start();
  JournalWindow* journal = OpenJournal();
  ASSERT_EQ(journal->Lines().size(), std::size_t{kPosts});
  // Typed a letter at a time, each asking the worker anew: the last one wins.
  for (const char* typed : {"м", "мо", "мор", "моря"})
    journal->Filter()->SetValue(wxString::FromUTF8(typed));
  ASSERT_TRUE(PumpUntil([&] { return journal->Listed(); }));
  std::vector<std::string> expected;
  for (int i = kPosts - 1; i >= 0; --i)
    if (i % 40 == 3) expected.push_back(PostNumber(i).title);
  EXPECT_EQ(ShownTitles(journal), expected);
  EXPECT_EQ(journal->Status()->GetLabel().utf8_string(), "Найдено постов: 10");

  journal->Filter()->SetValue(wxString::FromUTF8("ПРОГУЛКА 123"));
  ASSERT_TRUE(PumpUntil([&] { return journal->Listed() && journal->Lines().size() == 1; }));
  EXPECT_EQ(ShownTitles(journal), std::vector<std::string>{PostNumber(123).title});

  journal->Filter()->SetValue(wxString::FromUTF8("нет такого слова"));
  ASSERT_TRUE(PumpUntil([&] { return journal->Listed() && journal->Lines().empty(); }));
  EXPECT_EQ(journal->Status()->GetLabel().utf8_string(), "Постов с такими словами нет.");
}

TEST_F(JournalWindowTest, TakeIntoFieldsPutsThePostsFourTextsInTheFieldsAsANewRound) {
  WriteHistory();
  StoreName("Анна");
  Start();
  SetTexts("https://other.example/now", "Сегодняшний", "описание", "#метка");
  JournalWindow* journal = OpenJournal();
  EXPECT_FALSE(journal->TakeButton()->IsEnabled());
  journal->Select(7);
  ASSERT_TRUE(
      PumpUntil([&] { return ShowsPost(journal, 7) && journal->TakeButton()->IsEnabled(); }));
  Click(journal->TakeButton());
  const PostTexts taken = PostNumber(kPosts - 1 - 7);
  const MainWindowControls& ui = window_->Controls();
  ASSERT_TRUE(PumpUntil([&] { return ui.urlField->GetValue().utf8_string() == taken.url; }, 3000));
  EXPECT_EQ(ui.titleField->GetValue().utf8_string(), taken.title);
  EXPECT_EQ(ui.descriptionField->GetValue().utf8_string(), taken.description);
  EXPECT_EQ(ui.tagsField->GetValue().utf8_string(), taken.tags);
  EXPECT_EQ(window_->Round().Url(), taken.url);
}

TEST_F(JournalWindowTest, ItKeepsThePlaceAndSizeTheUserLeftItAt) {
  StoreName("Анна");
  Start();
  JournalWindow* journal = OpenJournal();
  EXPECT_EQ(journal->Status()->GetLabel().utf8_string().rfind("В истории пока нет постов", 0), 0u);
  const wxSize bigger = journal->GetSize() + wxSize(60, 40);
  journal->SetSize(wxRect(journal->GetPosition() + wxPoint(20, 10), bigger));
  PumpUntil([&] { return journal->GetSize() == bigger; }, 3000);
  const wxRect left = journal->GetRect();
  journal->Close();
  ASSERT_TRUE(PumpUntil([&] { return !journal->IsShown(); }));
  const auto kept = previewPlaces_->Load(JournalWindow::kName);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->x, left.x);
  EXPECT_EQ(kept->width, left.width);
  EXPECT_EQ(kept->height, left.height);
}

TEST_F(JournalWindowTest, AChangedHistoryIsListedAnewWhereTheUserWasWithTheChosenPostKept) {
  WriteHistory();
  StoreName("Анна");
  Start();
  JournalWindow* journal = OpenJournal();
  wxListCtrl* list = ListOf(journal);
  // Far down the list, an old post chosen.
  const std::size_t chosen = kPosts - 5;
  journal->Select(chosen);
  ASSERT_TRUE(PumpUntil([&] { return ShowsPost(journal, chosen); }));
  const std::int64_t chosenId = journal->Lines()[chosen].id;
  ASSERT_TRUE(PumpUntil([&] { return list->GetTopItem() > long{kPosts} - 40; }, 3000))
      << list->GetTopItem();
  const long top = list->GetTopItem();
  const std::size_t outcomesBefore = journal->Shown()->outcomes.size();
  {
    // A new post and a new outcome of the chosen one, written by another
    // connection, as the networks' parts write while the journal is open.
    auto history = PostHistory::Open(historyFile_, nullptr);
    ASSERT_TRUE(history);
    history->AddPost({"https://blog.example/new/", "Новый пост", "", ""},
                     kFirstTime + kPosts * 86400);
    history->Record(chosenId, {"telegram", OutcomeState::kPosted, "", kFirstTime + kPosts * 86400,
                               "", "https://t.me/c/1/2", "@channel"});
  }
  journal->HistoryChanged();
  ASSERT_TRUE(PumpUntil([&] { return journal->Listed(); }));
  ASSERT_EQ(journal->Lines().size(), std::size_t{kPosts + 1});
  EXPECT_EQ(journal->Lines()[0].title, "Новый пост");
  PumpFor(100);
  // Still down where it was: the list never shrank to its first page.
  EXPECT_GE(list->GetTopItem(), top) << "the list jumped back to the top";
  // The chosen post stays chosen, a line further down, with its new outcome.
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), long(chosen + 1));
  ASSERT_TRUE(PumpUntil([&] {
    return journal->Shown() && journal->Shown()->id == chosenId &&
           journal->Shown()->outcomes.size() == outcomesBefore + 1;
  }));
  EXPECT_EQ(journal->Status()->GetLabel().utf8_string(), "Постов в истории: 401");
}

TEST_F(JournalWindowTest, TabReachesEveryControlInTheOrderTheyStand) {
  WriteHistory();
  StoreName("Анна");
  Start();
  JournalWindow* journal = OpenJournal();
  journal->Select(0);
  ASSERT_TRUE(PumpUntil([&] { return ShowsPost(journal, 0); }));
  wxWindow* list = journal->List();
  const auto focusIn = [&](wxWindow* control) {
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == control || focus->GetParent() == control);
  };
  wxUIActionSimulator sim;
  const wxRect r = journal->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  ASSERT_TRUE(PumpUntil([&] { return r.Contains(wxGetMousePosition()); }, 3000));
  journal->Filter()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return focusIn(journal->Filter()); }, 3000));
  // "повторить" is off without a Mastodon account, and skipped.
  wxWindow* close = journal->FindWindow(wxID_CLOSE);
  ASSERT_NE(close, nullptr);
  const std::vector<std::pair<const char*, wxWindow*>> order = {
      {"list", list},
      {"texts", journal->PostText()},
      {"outcomes", journal->Outcomes()},
      {"открыть ссылку", journal->OpenLinkButton()},
      {"взять в поля", journal->TakeButton()},
      {"закрыть", close},
  };
  for (const auto& [what, control] : order) {
    sim.Char(WXK_TAB);
    EXPECT_TRUE(PumpUntil([&] { return focusIn(control); }, 3000)) << what;
  }
}

}  // namespace
}  // namespace quillbay::test
