#include "page_reading/post_reading_ui.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <iostream>
#include <utility>

#include "adverts/background_http_client.h"
#include "look/window_style_ui.h"
#include "page_reading/page_read_bar_ui.h"
#include "reading/markup_text.h"
#include "widgets/event_loop_ui.h"
#include "widgets/guarded_ui.h"

namespace quillbay {
namespace {

enum CommandId {
  kReadPageCommand = wxID_HIGHEST + 1900,
  kLatestPostsCommand,
};

// Typing an address fires an edit per character; the page is asked for
// once the typing has paused.
constexpr int kAutoReadDelayMs = 700;

void SetText(wxTextCtrl* field, const std::string& text) {
  if (field->GetValue().utf8_string() != text) field->SetValue(wxString::FromUTF8(text));
}

GtkWidget* FindEntry(GtkWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (GTK_IS_ENTRY(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
    found = FindEntry(static_cast<GtkWidget*>(child->data));
  g_list_free(children);
  return found;
}

}  // namespace

PostReading::PostReading(wxFrame* frame, wxSizer* pageColumn, std::size_t barIndex, Fields fields)
    : frame_(frame),
      fields_(fields),
      client_(std::make_unique<BackgroundHttpClient>(&PostToGuiThread)),
      fetcher_(std::make_unique<PostPageFetcher>(*client_)) {
  bar_ = new PageReadBar(pageColumn->GetContainingWindow());
  pageColumn->Insert(barIndex, bar_, 0, wxEXPAND);
  bar_->GiveBackButton()->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) { GiveBack(); }));
  bar_->CanonicalButton()->Bind(wxEVT_BUTTON,
                                Guarded([this](wxCommandEvent&) { TakeCanonical(); }));
  bar_->TakePostButton()->Bind(wxEVT_BUTTON,
                               Guarded([this](wxCommandEvent&) { TakeChosenPost(); }));
  bar_->CloseButton()->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) { bar_->Close(); }));

  std::weak_ptr<bool> alive = alive_;
  fields_.url->Bind(wxEVT_TEXT, [this, alive](wxCommandEvent& event) {
    event.Skip();
    if (!alive.expired()) Guarded([this] { OnUrlEdited(); })();
  });
  autoTimer_.Bind(wxEVT_TIMER, Guarded([this](wxTimerEvent&) {
                    const PostTexts texts = Texts();
                    if (HasWebHost(texts.url) && texts.title.empty() && texts.description.empty() &&
                        texts.tags.empty())
                      Fetch(false);
                  }));
  frame_->Bind(wxEVT_MENU, Guarded([this](wxCommandEvent&) { ReadPage(); }), kReadPageCommand);
  frame_->Bind(wxEVT_MENU, Guarded([this](wxCommandEvent&) { ShowLatestPosts(); }),
               kLatestPostsCommand);
  // The key works wherever the focus is, as the window's other F keys do.
  frame_->Bind(wxEVT_CHAR_HOOK, [this, alive](wxKeyEvent& event) {
    if (!alive.expired() && event.GetKeyCode() == WXK_F7 && event.GetModifiers() == wxMOD_NONE)
      Guarded([this] { ReadPage(); })();
    else
      event.Skip();
  });
  AddToUrlFieldMenu();
}

PostReading::~PostReading() {
  // The window ends its parts before its controls: the entry is still there.
  if (populateHandler_ != 0) g_signal_handler_disconnect(urlEntry_, populateHandler_);
  *alive_ = false;
  autoTimer_.Stop();
}

void PostReading::AddMenuItems(wxMenu& menu) const {
  menu.Append(kReadPageCommand, Utf8("взять из записи") + " (" + kReadKeyText + ")");
  menu.Append(kLatestPostsCommand, Utf8("последние записи"));
}

// GTK builds the entry's own menu (cut, copy, paste…) on each right click;
// the item joins it there.
void PostReading::AddToUrlFieldMenu() {
  GtkWidget* entry = FindEntry(static_cast<GtkWidget*>(fields_.url->GetHandle()));
  if (entry == nullptr) return;
  const auto populate = +[](GtkEntry*, GtkWidget* popup, gpointer self) {
    if (!GTK_IS_MENU_SHELL(popup)) return;
    GtkWidget* separator = gtk_separator_menu_item_new();
    GtkWidget* item = gtk_menu_item_new_with_label("взять из записи");
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer me) {
                       auto* reading = static_cast<PostReading*>(me);
                       std::weak_ptr<bool> alive = reading->alive_;
                       // After the menu has closed, from the event loop.
                       PostToGuiThread([reading, alive] {
                         if (!alive.expired()) Guarded([reading] { reading->ReadPage(); })();
                       });
                     }),
                     self);
    gtk_menu_shell_append(GTK_MENU_SHELL(popup), separator);
    gtk_menu_shell_append(GTK_MENU_SHELL(popup), item);
    gtk_widget_show(separator);
    gtk_widget_show(item);
  };
  urlEntry_ = entry;
  populateHandler_ = g_signal_connect(entry, "populate-popup", G_CALLBACK(populate), this);
}

PostTexts PostReading::Texts() const {
  return {fields_.url->GetValue().utf8_string(), fields_.title->GetValue().utf8_string(),
          fields_.description->GetValue().utf8_string(), fields_.tags->GetValue().utf8_string()};
}

void PostReading::OnUrlEdited() {
  const PostTexts texts = Texts();
  // An answer for the address that was there before is no longer wanted.
  ++generation_;
  if (HasWebHost(texts.url) && texts.title.empty() && texts.description.empty() &&
      texts.tags.empty())
    autoTimer_.StartOnce(kAutoReadDelayMs);
  else
    autoTimer_.Stop();
}

void PostReading::ReadPage() {
  autoTimer_.Stop();
  if (!HasWebHost(Texts().url)) {
    bar_->Tell(Utf8("Из записи ничего не взято: в поле URL нужен адрес http или https."));
    return;
  }
  bar_->Tell(Utf8("Читаю страницу записи…"));
  Fetch(true);
}

void PostReading::Fetch(bool onDemand) {
  const PostTexts whenAsked = Texts();
  const unsigned generation = ++generation_;
  ++fetching_;
  std::weak_ptr<bool> alive = alive_;
  fetcher_->FetchPage(whenAsked.url,
                      [this, alive, whenAsked, generation, onDemand](PostPageOutcome outcome) {
                        if (alive.expired()) return;
                        --fetching_;
                        if (generation != generation_) return;
                        Guarded([&] { OnPage(outcome, whenAsked, onDemand); })();
                      });
}

void PostReading::OnPage(const PostPageOutcome& outcome, const PostTexts& whenAsked,
                         bool onDemand) {
  if (!outcome.failure.empty()) {
    if (!outcome.detail.empty())
      std::cerr << "quillbay: " << whenAsked.url << ": " << outcome.detail << "\n";
    if (onDemand)
      bar_->Tell(Utf8("Из записи ничего не взято: " + outcome.failure + "."));
    else
      std::cerr << "quillbay: nothing taken from " << whenAsked.url << ": " << outcome.failure
                << "\n";
    return;
  }
  const PostTexts now = Texts();
  if (now.url != whenAsked.url) return;
  if (firstPostSite_.empty()) firstPostSite_ = SiteRoot(outcome.address);
  image_ = outcome.page.image;
  canonical_ = outcome.page.canonical != now.url ? outcome.page.canonical : std::string();
  const PageTaking taking = PlanPageTaking(whenAsked, now, outcome.page);
  const wxString offer =
      canonical_.empty() ? wxString() : Utf8(" Адрес записи на сайте: " + canonical_);
  if (!taking.Any()) {
    if (onDemand)
      bar_->Tell(Utf8("Из записи ничего не взято: поля уже заполнены.") + offer, false,
                 Utf8(canonical_));
    return;
  }
  if (taking.title) SetText(fields_.title, *taking.title);
  if (taking.description) SetText(fields_.description, *taking.description);
  if (taking.tags) SetText(fields_.tags, *taking.tags);
  taken_ = taking;
  bar_->Tell(Utf8("Из записи взяты " + taking.Names() + ".") + offer, true, Utf8(canonical_));
}

void PostReading::GiveBack() {
  const PostTexts back = TextsGivenBack(Texts(), taken_);
  SetText(fields_.title, back.title);
  SetText(fields_.description, back.description);
  SetText(fields_.tags, back.tags);
  taken_ = {};
  bar_->Close();
}

void PostReading::TakeCanonical() {
  if (canonical_.empty()) return;
  SetText(fields_.url, canonical_);
  canonical_.clear();
  bar_->Close();
}

void PostReading::ShowLatestPosts() {
  std::string blog = BlogAddress();
  if (blog.empty()) blog = SiteRoot(Texts().url);
  if (blog.empty()) {
    bar_->Tell(
        Utf8("Адрес блога неизвестен: укажите его в окне «сервисы» или введите в поле URL "
             "адрес записи блога."));
    return;
  }
  bar_->Tell(Utf8("Ищу ленту блога " + blog + "…"));
  ++fetching_;
  std::weak_ptr<bool> alive = alive_;
  fetcher_->FetchFeed(blog, [this, alive](BlogFeedOutcome outcome) {
    if (alive.expired()) return;
    --fetching_;
    Guarded([&] { OnFeed(outcome); })();
  });
}

void PostReading::OnFeed(const BlogFeedOutcome& outcome) {
  if (!outcome.failure.empty()) {
    if (!outcome.detail.empty())
      std::cerr << "quillbay: the blog's feed: " << outcome.detail << "\n";
    bar_->Tell(Utf8("Последние записи не получены: " + outcome.failure + "."));
    return;
  }
  posts_ = outcome.feed.posts;
  if (posts_.empty()) {
    bar_->Tell(Utf8("В ленте блога нет записей."));
    return;
  }
  std::vector<std::string> lines;
  for (const FeedPost& post : posts_) lines.push_back(FeedPostLine(post));
  const std::string title = outcome.feed.title.empty() ? "" : " «" + outcome.feed.title + "»";
  bar_->List(Utf8("Последние записи блога" + title + ":"), lines);
}

void PostReading::TakeChosenPost() {
  const int chosen = bar_->Posts()->GetSelection();
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= posts_.size()) return;
  TakeTexts(TextsOfFeedPost(posts_[static_cast<std::size_t>(chosen)]));
  bar_->Close();
}

void PostReading::TakeTexts(const PostTexts& texts) {
  // The address last: its edit begins the new round with the post's texts
  // already in place, and the page is not read for fields that are full.
  SetText(fields_.title, texts.title);
  SetText(fields_.description, texts.description);
  SetText(fields_.tags, texts.tags);
  SetText(fields_.url, texts.url);
  taken_ = {};
}

}  // namespace quillbay
