#pragma once
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "reading/page_fetching.h"
#include "reading/page_fill.h"

class wxFrame;
class wxMenu;
class wxSizer;
class wxTextCtrl;

namespace quillbay {

class AsyncHttpClient;
class PageReadBar;

// Taking a post's title, description and tags from its page, and a post of
// the blog's feed into the four fields. The page is read by itself when the
// URL field gets a web address while the other three are empty, and on
// demand (the menu, the key, the URL field's own menu); only empty fields
// are filled, and the bar above the page says what was taken and can give it
// back. The blog is the one the blogger gave, else the site of the first post
// read.
class PostReading {
 public:
  struct Fields {
    wxTextCtrl* url;
    wxTextCtrl* title;
    wxTextCtrl* description;
    wxTextCtrl* tags;
  };

  // The bar goes into `pageColumn` at `barIndex`, above the page.
  PostReading(wxFrame* frame, wxSizer* pageColumn, std::size_t barIndex, Fields fields);
  ~PostReading();
  PostReading(const PostReading&) = delete;
  PostReading& operator=(const PostReading&) = delete;

  // "взять из записи": reads the page of the URL field's address now.
  void ReadPage();
  // "последние записи": lists the blog's ten latest posts in the bar.
  void ShowLatestPosts();
  // The chosen post of the list fills all four fields; a new round begins.
  void TakeChosenPost();
  // A post's four texts into the fields, as a new round; the texts taken
  // from the page before are forgotten.
  void TakeTexts(const PostTexts& texts);
  // "вернуть": the fields filled from the page are as they were.
  void GiveBack();

  // The two commands of the window's menu.
  void AddMenuItems(wxMenu& menu) const;

  PageReadBar* Bar() const { return bar_; }
  bool Fetching() const { return fetching_ > 0; }
  const std::string& BlogAddress() const {
    return givenBlog_.empty() ? firstPostSite_ : givenBlog_;
  }
  // The blog's address as the blogger gave it; "": the first post's site.
  void SetBlogAddress(const std::string& address) { givenBlog_ = address; }
  // The post's picture (og:image), for link cards.
  const std::string& ImageAddress() const { return image_; }

  static constexpr const char* kReadKeyText = "F7";

 private:
  PostTexts Texts() const;
  void OnUrlEdited();
  void Fetch(bool onDemand);
  void OnPage(const PostPageOutcome& outcome, const PostTexts& whenAsked, bool onDemand);
  void OnFeed(const BlogFeedOutcome& outcome);
  void TakeCanonical();
  void AddToUrlFieldMenu();

  wxFrame* frame_;
  Fields fields_;
  PageReadBar* bar_ = nullptr;
  std::unique_ptr<AsyncHttpClient> client_;
  std::unique_ptr<PostPageFetcher> fetcher_;
  wxTimer autoTimer_;
  unsigned generation_ = 0;  // the answer of the latest request is the one taken
  int fetching_ = 0;
  PageTaking taken_;
  std::string canonical_;
  std::string givenBlog_;
  std::string firstPostSite_;
  std::string image_;
  std::vector<FeedPost> posts_;
  void* urlEntry_ = nullptr;  // the URL field's GtkEntry
  unsigned long populateHandler_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillbay
