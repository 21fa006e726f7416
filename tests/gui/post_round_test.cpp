// A post's round through the services in the real window and engine: marks
// after a fill, the next-service key, and the texts kept over a restart.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "services/service_catalogue.h"
#include "support/main_window_fixture.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/dock_splitter_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"

namespace quillbay::test {
namespace {

constexpr const char* kPostUrl = "http://blog.example/2008/05/post.html";
const wxColour kLinkColour(0x25, 0x7A, 0xAD);

std::size_t IndexOf(const char* id) { return FindService(id) - ServiceCatalogue().data(); }

class PostRoundTest : public MainWindowFixture {
 protected:
  void StartWithTexts() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    form_->url->SetValue(kPostUrl);
    form_->nazv->SetValue(wxString::FromUTF8("Заголовок"));
    form_->op->SetValue(wxString::FromUTF8("Описание"));
    form_->tags->SetValue(wxString::FromUTF8("блог, заметки"));
  }

  // Opens a service with its button and waits for its page.
  void Open(const char* id) {
    Click(form_->ServiceButton(IndexOf(id)));
    WaitForLoaded(FindService(id)->AddPageAddress());
  }

  void WaitForLoaded(const std::string& prefix) {
    ASSERT_TRUE(PumpUntil([&] {
      return form_->wb->CurrentUri().rfind(prefix, 0) == 0 && !form_->wb->IsLoading() &&
             Script("return document.readyState;") == "complete";
    })) << "still on "
        << form_->wb->CurrentUri();
  }

  std::string Script(const std::string& body, const std::string& request = {}) {
    try {
      return form_->wb->CallScript(body, request);
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }
  std::string ValueOf(const std::string& id) {
    return Script("const e = document.getElementById(request); return e ? e.value : null;", id);
  }

  // The services whose buttons show a mark, by id; each marked button's
  // accessible description says so and no other's does.
  std::vector<std::string> Marked() {
    std::vector<std::string> ids;
    for (std::size_t k = 0; k < kServiceCount; ++k) {
      FlatButton* button = form_->ServiceButton(k);
      EXPECT_EQ(AccessibleDescription(button),
                button->IsTicked() ? "заполнено" : button->GetToolTipText().utf8_string())
          << button->GetName();
      if (button->IsTicked()) ids.emplace_back(ServiceCatalogue()[k].ServiceId);
    }
    return ids;
  }

  void PressKey(int key, wxWindow* focus) {
    focus->SetFocus();
    PumpFor(50);
    wxUIActionSimulator sim;
    sim.Char(key);
    PumpFor(50);
  }

  std::string SettingsText() {
    std::ifstream in(store_->SettingsFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

using Ids = std::vector<std::string>;

TEST_F(PostRoundTest, AMarkComesAfterTheFillThatCompletesAService) {
  StartWithTexts();
  EXPECT_EQ(Marked(), Ids{});

  Open("memori");
  Click(form_->add);
  ASSERT_TRUE(PumpUntil([&] { return ValueOf("u_data[url]") == kPostUrl; }));
  EXPECT_EQ(Marked(), Ids{"memori"});

  // Two steps: no mark after the first, one after the second.
  Open("vaau");
  Click(form_->add);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Marked(), Ids{"memori"});
  WaitForLoaded("http://www.vaau.ru/submit/step2?storyUrl=");
  Click(form_->add);
  ASSERT_TRUE(PumpUntil([&] { return ValueOf("storyTitle") == "Заголовок"; }));
  EXPECT_EQ(Marked(), (Ids{"memori", "vaau"}));

  // A fill on a page without the service's fields marks nothing.
  Click(form_->Label3);
  ASSERT_TRUE(WaitForPageText("E-mail"));
  Open("toodoo");
  ASSERT_TRUE(form_->wb->CallScript("document.body.innerHTML = ''; return 'ok';") == "ok");
  Click(form_->add);
  PumpFor(200);
  EXPECT_EQ(Marked(), (Ids{"memori", "vaau"}));
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(PostRoundTest, EditingTheUrlStartsANewRoundAndOtherFieldsDoNot) {
  StartWithTexts();
  Open("memori");
  struct Edit {
    wxTextCtrl* TForm1::*field;
    bool clears;
  };
  const Edit edits[] = {
      {&TForm1::nazv, false}, {&TForm1::op, false}, {&TForm1::tags, false}, {&TForm1::url, true}};
  for (const auto& edit : edits) {
    wxTextCtrl* field = form_->*edit.field;
    SCOPED_TRACE(field->GetName().utf8_string());
    Click(form_->add);
    ASSERT_TRUE(PumpUntil([&] { return Marked() == Ids{"memori"}; }));
    field->SetFocus();
    field->SetInsertionPointEnd();
    wxUIActionSimulator sim;
    sim.Text("x");
    ASSERT_TRUE(PumpUntil([&] { return field->GetValue().EndsWith("x"); }));
    PumpFor(50);
    EXPECT_EQ(Marked(), edit.clears ? Ids{} : Ids{"memori"});
  }
  // The new round's marks are for the new address.
  Click(form_->add);
  ASSERT_TRUE(PumpUntil([&] { return Marked() == Ids{"memori"}; }));
  EXPECT_EQ(form_->Round.Url(), std::string(kPostUrl) + "x");
}

TEST_F(PostRoundTest, TheTickSitsInTheBlankCornerInTheLinkColour) {
  Create();
  form_->Show();
  ASSERT_TRUE(PumpUntil([&] { return form_->IsShownOnScreen(); }));
  auto render = [](FlatButton* button) {
    wxBitmap bitmap(button->GetClientSize());
    wxMemoryDC dc(bitmap);
    button->Render(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
  };
  for (std::size_t k = 0; k < kServiceCount; ++k) {
    FlatButton* button = form_->ServiceButton(k);
    SCOPED_TRACE(button->GetName().utf8_string());
    EXPECT_NE(button->GetToolTipText().Find("F3"), wxNOT_FOUND);
    const wxRect before = button->GetRect();
    const wxImage plain = render(button);
    button->SetTicked(true);
    const wxImage ticked = render(button);
    EXPECT_EQ(button->GetRect(), before);
    int changed = 0;
    for (int y = 0; y < plain.GetHeight(); ++y) {
      for (int x = 0; x < plain.GetWidth(); ++x) {
        const wxColour was(plain.GetRed(x, y), plain.GetGreen(x, y), plain.GetBlue(x, y));
        const wxColour now(ticked.GetRed(x, y), ticked.GetGreen(x, y), ticked.GetBlue(x, y));
        if (was == now) continue;
        ++changed;
        // Only blank pixels of the corner right of the logo turn blue.
        EXPECT_EQ(now, kLinkColour) << x << "," << y;
        EXPECT_EQ(was, *wxWHITE) << x << "," << y;
        EXPECT_GE(x, plain.GetWidth() - 12);
        EXPECT_GE(y, plain.GetHeight() - 10);
      }
    }
    EXPECT_GE(changed, 20);
    button->SetTicked(false);
    EXPECT_EQ(render(button).GetData()[0], plain.GetData()[0]);
  }
}

TEST_F(PostRoundTest, TheKeyOpensTheNextServiceWithoutAMarkAndFillsItOnceLoaded) {
  ASSERT_TRUE(drafts_->Save({kPostUrl, "Заголовок", "Описание", "блог", {"memori", "moemesto"}}));
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  EXPECT_EQ(Marked(), (Ids{"memori", "moemesto"}));
  // Both panels closed: no button and no field is on show.
  form_->Splitter1->MovePanelTo(0);
  form_->Splitter2->MovePanelTo(0);
  ASSERT_EQ(form_->Panel9->GetSize().x, 0);
  ASSERT_EQ(form_->Panel1->GetSize().y, 0);
  sites_->Control("/_control/reset");

  PressKey(WXK_F3, form_->wb->Control());
  ASSERT_TRUE(PumpUntil([&] { return ValueOf("dig_url") == kPostUrl; }));
  EXPECT_EQ(form_->wb->CurrentUri(), "http://toodoo.ru/digest/discuss");
  EXPECT_EQ(ValueOf("dig_title"), "Заголовок");
  EXPECT_EQ(ValueOf("comment"), "Описание");
  EXPECT_EQ(Marked(), (Ids{"memori", "moemesto", "toodoo"}));
  const std::string requests = sites_->Control("/_control/requests");
  EXPECT_EQ(CountOf(requests, "\"host\": \""), 1u) << requests;
  // Saved after the fill.
  EXPECT_EQ(drafts_->Load().draft.marked, (Ids{"memori", "moemesto", "toodoo"}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PostRoundTest, TheKeyRunsATwoStepServicesFirstStepAndOpensNothingWhenAllAreMarked) {
  Ids allButVaau;
  for (const auto& service : ServiceCatalogue())
    if (service.ServiceId != "vaau") allButVaau.emplace_back(service.ServiceId);
  ASSERT_TRUE(drafts_->Save({kPostUrl, "Заголовок", "Описание", "блог", allButVaau}));
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));

  PressKey(WXK_F3, form_->nazv);
  ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 1; }));
  EXPECT_EQ(boxes_[0].text, "В Шаге 2 нажмите еще раз \"заполнить поля\" и выберите категорию");
  WaitForLoaded("http://www.vaau.ru/submit/step2?storyUrl=");
  EXPECT_EQ(form_->Round.NextUnmarked(), IndexOf("vaau"));
  // The second step is the user's press, as always.
  Click(form_->add);
  ASSERT_TRUE(PumpUntil([&] { return ValueOf("storyTitle") == "Заголовок"; }));
  EXPECT_EQ(Marked().size(), kServiceCount);

  sites_->Control("/_control/reset");
  const int loads = form_->wb->FinishedLoads();
  PressKey(WXK_F3, form_->url);
  PumpFor(500);
  EXPECT_EQ(form_->wb->FinishedLoads(), loads);
  EXPECT_EQ(sites_->Control("/_control/requests"), "[]");
  EXPECT_EQ(form_->url->GetValue(), kPostUrl);  // the key typed nothing either
}

TEST_F(PostRoundTest, TextsAndMarksComeBackAfterARestart) {
  StartWithTexts();
  const wxString title = wxString::FromUTF8("Пост «с кавычками» и \"такими\"");
  const wxString description = wxString::FromUTF8("первая строка\nвторая строка\nтретья");
  const wxString tags = wxString::FromUTF8("тег один, tag \\two");
  form_->nazv->SetValue(title);
  form_->tags->SetValue(tags);
  Open("memori");
  Click(form_->add);
  ASSERT_TRUE(PumpUntil([&] { return Marked() == Ids{"memori"}; }));
  // Typed after the last fill: kept by the close.
  form_->op->SetValue(description);
  ASSERT_EQ(form_->op->GetValue(), description);
  form_->Close(true);
  form_ = nullptr;
  PumpFor(50);

  Start();
  EXPECT_EQ(form_->url->GetValue(), kPostUrl);
  EXPECT_EQ(form_->nazv->GetValue(), title);
  EXPECT_EQ(form_->op->GetValue(), description);
  EXPECT_EQ(form_->tags->GetValue(), tags);
  EXPECT_EQ(Marked(), Ids{"memori"});
  EXPECT_EQ(form_->UserName, "Анна");
  EXPECT_TRUE(boxes_.empty());
  const std::string text = SettingsText();
  EXPECT_NE(text.find("[Name]\nValue=Анна\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nDescription=первая строка\\nвторая строка\\nтретья\n"), std::string::npos)
      << text;
}

TEST_F(PostRoundTest, ADamagedEntryIsPassedOverWithANoteAndNoBox) {
  StoreName("Анна");
  {
    std::ofstream out(store_->SettingsFile(), std::ios::app | std::ios::binary);
    out << "[Post]\nUrl=http://blog.example/a\nTitle=Сохранённый заголовок\nMarked=memori,???\n";
  }
  testing::internal::CaptureStderr();
  Start();
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_NE(notes.find("Marked"), std::string::npos) << notes;
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(form_->url->GetValue(), "http://blog.example/a");
  EXPECT_EQ(form_->nazv->GetValue().utf8_string(), "Сохранённый заголовок");
  EXPECT_EQ(Marked(), Ids{});
  EXPECT_EQ(form_->UserName, "Анна");
}

}  // namespace
}  // namespace quillbay::test
