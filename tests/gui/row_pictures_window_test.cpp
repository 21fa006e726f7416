// A row's "картинка" in the real window: files picked for the Bluesky row,
// each shown small with its description field; a file that is no picture,
// or a damaged one, said and left out; a description left empty said as
// missing in words and to the screen reader; the pictures and their
// descriptions back in a window made anew.
#include <atk/atk.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <memory>

#include "networks/bluesky/bluesky_publishing_ui.h"
#include "posting/row_pictures_ui.h"
#include "publishing/row_pictures.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"
#include "support/test_files.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

const std::string kUrl = "http://blog.example/2024/cats.html";

// A picture of colour bands, saved by GdkPixbuf as `type`.
std::string Saved(int width, int height, const char* type, int hue) {
  std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, width, height), &g_object_unref);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      guchar* p = pixels + y * stride + x * 3;
      p[0] = static_cast<guchar>(hue + x);
      p[1] = static_cast<guchar>(y * 2);
      p[2] = static_cast<guchar>(255 - hue);
    }
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, type, nullptr, nullptr));
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

std::string Description(wxWindow* field) {
  const char* text = atk_object_get_description(gtk_widget_get_accessible(field->GetHandle()));
  return text ? text : "";
}
std::string Name(wxWindow* field) {
  const char* text = atk_object_get_name(gtk_widget_get_accessible(field->GetHandle()));
  return text ? text : "";
}

class RowPicturesWindowTest : public MainWindowFixture {
 protected:
  void StartWithAccount() {
    ASSERT_TRUE(accounts_->Save(KeptAccount{"anna.example.com", "https://pds.example"}));
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }
  PostRow* Row() const { return window_->Network<BlueskyPublishing>().Row(); }
  RowPicturesPanel* Panel() const { return Row() ? Row()->Pictures() : nullptr; }
  void OpenRow() {
    ClickInColumn(window_->ServiceButton("bluesky"));
    ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
    ASSERT_NE(Panel(), nullptr);
  }
  void Choose(int source) {
    wxChoice* choice = Panel()->Source();
    choice->SetSelection(source);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    chosen.SetInt(source);
    choice->ProcessWindowEvent(chosen);
  }
  std::optional<RowPictures> Kept() const {
    const auto& pictures = drafts_->Load().draft.pictures;
    const auto it = pictures.find("bluesky");
    if (it == pictures.end()) return std::nullopt;
    return ReadRowPictures(it->second);
  }

  std::string folder_ = MakeTempDir("pictures");
};

TEST_F(RowPicturesWindowTest, PicturesWithTheirDescriptionsAreKeptAndAnUnreadableFileIsSaid) {
  const std::string cat = folder_ + "/кот.png";
  const std::string sea = folder_ + "/sea.jpg";
  const std::string cut = folder_ + "/cut.jpg";
  const std::string notes = folder_ + "/notes.png";
  WriteBytes(cat, Saved(240, 160, "png", 200));
  WriteBytes(sea, Saved(160, 200, "jpeg", 20));
  const std::string jpeg = Saved(200, 200, "jpeg", 90);
  WriteBytes(cut, jpeg.substr(0, jpeg.size() / 2));
  WriteBytes(notes, "это текст, а не картинка\n");

  StartWithAccount();
  SetTexts(kUrl, "Коты", "Про котов", "коты");
  OpenRow();
  EXPECT_EQ(Panel()->Source()->GetSelection(), 0) << "no picture at first";
  EXPECT_TRUE(Panel()->AltFields().empty());

  RowPicturesPanel::AnswerNextPick({cat, cut, sea, notes});
  Choose(2);  // "свои файлы": the file dialog comes at once
  ASSERT_TRUE(PumpUntil([&] { return Panel()->AltFields().size() == 2; }));
  const std::string notice = Panel()->Notice()->GetLabelText().utf8_string();
  EXPECT_NE(notice.find("«cut.jpg» не прочитать"), std::string::npos) << notice;
  EXPECT_NE(notice.find("«notes.png» — не картинка"), std::string::npos) << notice;
  EXPECT_TRUE(Panel()->Notice()->IsShown());
  const RowPictures& chosen = Panel()->Chosen();
  ASSERT_EQ(chosen.files.size(), 2u);
  EXPECT_EQ(chosen.files[0].path, cat);
  EXPECT_EQ(chosen.files[1].path, sea);

  // Both without a description yet: said beside each, and to a reader.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(Panel()->MissingLines()[i]->IsShown()) << i;
    EXPECT_EQ(Panel()->MissingLines()[i]->GetLabelText().utf8_string(), "нет описания");
    EXPECT_EQ(Description(Panel()->AltFields()[i]), "нет описания") << i;
  }
  EXPECT_EQ(Name(Panel()->AltFields()[0]), "Описание картинки «кот.png»");

  Panel()->AltFields()[0]->SetValue(wxString::FromUTF8("Рыжий кот спит на подоконнике"));
  EXPECT_FALSE(Panel()->MissingLines()[0]->IsShown());
  EXPECT_EQ(Description(Panel()->AltFields()[0]), "");
  EXPECT_TRUE(Panel()->MissingLines()[1]->IsShown());
  EXPECT_EQ(Description(Panel()->AltFields()[1]), "нет описания");

  // Kept with the draft a moment after the last key.
  ASSERT_TRUE(PumpUntil(
      [&] {
        const auto kept = Kept();
        return kept && kept->files.size() == 2 &&
               kept->files[0].alt == "Рыжий кот спит на подоконнике";
      },
      5000));
  EXPECT_EQ(Kept()->source, PictureSource::kFiles);
  EXPECT_EQ(Kept()->files[1].alt, "");

  window_->Destroy();
  window_ = nullptr;
  PumpFor(50);
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  OpenRow();
  ASSERT_TRUE(PumpUntil([&] { return Panel()->AltFields().size() == 2; }));
  EXPECT_EQ(Panel()->Source()->GetSelection(), 2);
  EXPECT_EQ(Panel()->AltFields()[0]->GetValue().utf8_string(), "Рыжий кот спит на подоконнике");
  EXPECT_EQ(Panel()->AltFields()[1]->GetValue().utf8_string(), "");
  EXPECT_EQ(Description(Panel()->AltFields()[1]), "нет описания");
  EXPECT_FALSE(Panel()->Notice()->IsShown());

  // The documentation's picture: the row with both described.
  if (const char* shots = std::getenv("QB_ROW_PICTURES_SCREENSHOTS")) {
    Panel()->AltFields()[1]->SetValue(wxString::FromUTF8("Море в шторм, серые волны"));
    EXPECT_FALSE(Panel()->MissingLines()[1]->IsShown());
    ScrollIntoView(Panel());
    // The pointer off the column's buttons, whose tooltip would cover the
    // row.
    const wxRect row = Row()->GetScreenRect();
    wxUIActionSimulator().MouseMove(row.x + row.width - 4, row.y + 4);
    PumpFor(500);  // the tooltip gone and the row drawn
    SaveShot(window_->Publishing(), std::string(shots) + "/row-pictures.png");
  }
}

TEST_F(RowPicturesWindowTest, PicturesPastWhatTheNetworkTakesAreSaidAndNotAdded) {
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i) {
    files.push_back(folder_ + "/p" + std::to_string(i) + ".png");
    WriteBytes(files.back(), Saved(40, 40, "png", 40 * i));
  }
  StartWithAccount();
  SetTexts(kUrl, "Коты", "Про котов", "коты");
  OpenRow();
  RowPicturesPanel::AnswerNextPick(files);
  Choose(2);
  ASSERT_TRUE(PumpUntil([&] { return Panel()->AltFields().size() == 4; }));
  const std::string notice = Panel()->Notice()->GetLabelText().utf8_string();
  EXPECT_NE(notice.find("не больше 4 картинок"), std::string::npos) << notice;
  EXPECT_NE(notice.find("«p4.png»"), std::string::npos) << notice;
  EXPECT_FALSE(Panel()->PickButton()->IsEnabled());

  // "убрать" takes one out, and another may be picked.
  wxWindow* remove = wxWindow::FindWindowByName("RemovePicture", Panel());
  ASSERT_NE(remove, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, remove->GetId());
  click.SetEventObject(remove);
  remove->ProcessWindowEvent(click);
  ASSERT_TRUE(PumpUntil([&] { return Panel()->AltFields().size() == 3; }));
  EXPECT_EQ(Panel()->Chosen().files[0].path, files[1]);
  EXPECT_TRUE(Panel()->PickButton()->IsEnabled());
}

}  // namespace
}  // namespace quillbay::test
