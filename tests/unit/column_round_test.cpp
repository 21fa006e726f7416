// The round over the whole column: the thirteen and the services catalogue,
// hidden services passed by.
#include <gtest/gtest.h>

#include "services/catalogue_reading.h"
#include "services/form_fill.h"
#include "services/post_round.h"
#include "services/service_lineup.h"

namespace quillbay {
namespace {

CatalogueService Form(std::string id, std::string recognise) {
  CatalogueService service;
  service.id = std::move(id);
  service.name = service.id;
  service.addPage = recognise + "new";
  // Moved only here, because addPage above still reads the text.
  service.recognise = std::move(recognise);
  service.selectors.title = ".t";
  return service;
}

TEST(ColumnRound, TheKeyGoesDownTheColumnPassingHiddenAndMarkedServicesBy) {
  CatalogueService share;
  share.id = "share";
  share.name = "S";
  share.address = "http://share.test/?u={url}";
  // The thirteen take indexes 0 to 12, so share lands at 13 and form at 14.
  const ServiceLineup lineup({share, Form("form", "http://form.test/")});
  PostRound round;
  std::vector<RoundService> services;
  for (const LineupEntry& entry : lineup.All())
    services.push_back({entry.id, [&entry](std::string_view address) {
                          // The closure holds entry by reference, so the entries must outlive the
                          // round's use of it. An entry without a catalogue service never matches,
                          // and the check comes before the dereference.
                          return entry.fromCatalogue && IsFormPage(*entry.fromCatalogue, address);
                        }});
  round.SetServices(std::move(services));
  ASSERT_EQ(round.ServiceCount(), 15u);
  EXPECT_EQ(round.IndexOf("form"), 14u);

  PostRound::PassOver hidden(15, true);
  hidden[2] = false;   // toodoo
  hidden[14] = false;  // form
  // Indexes 0 and 1 are hidden, so the first open one is 2.
  EXPECT_EQ(round.OpenNext(hidden), 2u);
  round.Mark(2);
  EXPECT_EQ(round.OpenNext(hidden), 14u);
  EXPECT_FALSE(round.FillDueAfterLoad("http://share.test/?u=x"));
  EXPECT_TRUE(round.FillDueAfterLoad("http://form.test/new"));
  round.Mark(14);
  EXPECT_EQ(round.NextUnmarked(hidden), std::nullopt);
  // Without the hidden list, index 0 counts again and is still unmarked.
  EXPECT_EQ(round.NextUnmarked(), 0u);
  EXPECT_EQ(round.MarkedIds(), (std::vector<std::string>{"toodoo", "form"}));

  // A mark of a service the column lacks today is kept, after the column's.
  round.Restore("http://blog.example/", {"share", "gone", "memori"});
  // Restore replaces the earlier marks. The result follows the column, not the order given: memori
  // (0), share (13), then the unknown id.
  EXPECT_EQ(round.MarkedIds(), (std::vector<std::string>{"memori", "share", "gone"}));
  EXPECT_TRUE(round.IsMarked(0));
  EXPECT_TRUE(round.IsMarked(13));
}

TEST(ColumnRound, AFormServiceWritesTheFieldsItNamesWithItsTagStyle) {
  CatalogueService form = Form("form", "http://form.test/");
  // The order is address, title, description, tags. The empty title selector yields no write,
  // hence three writes for four fields.
  form.selectors = {"#u", "", "textarea", "[name=tags]"};
  form.tagStyle = TagStyle::kJoined;
  const auto writes = FormWrites(form, {"http://b.example/", "T", "D", "мой блог, заметки"});
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].selector, "#u");
  EXPECT_EQ(writes[0].text, "http://b.example/");
  EXPECT_EQ(writes[1].selector, "textarea");
  EXPECT_EQ(writes[1].text, "D");
  EXPECT_EQ(writes[1].field, InputField::kDescription);
  // Joined tags keep a tag's words together with "_" and are parted by a space instead of a comma.
  EXPECT_EQ(writes[2].text, "мой_блог заметки");
  EXPECT_TRUE(IsFormPage(form, "http://form.test/new?x"));
  // The match is case-sensitive, even in the host.
  EXPECT_FALSE(IsFormPage(form, "http://FORM.test/new"));
  EXPECT_FALSE(IsFormPage(form, "http://form.tes"));
}

}  // namespace
}  // namespace quillbay
