#include "posting/post_card_ui.h"

#include <wx/weakref.h>

#include <utility>

#include "publishing/http_exchange.h"
#include "services/share_address.h"
#include "widgets/guarded_ui.h"

namespace quillbay {
namespace {

bool SameCard(const LinkCardContent& a, const LinkCardContent& b) {
  return a.layout == b.layout && a.address == b.address && a.title == b.title &&
         a.description == b.description && a.note == b.note;
}

}  // namespace

LinkCardContent PostCard(CardLayout layout, const std::string& address, const std::string& title,
                         const std::string& description) {
  LinkCardContent card;
  card.layout = layout;
  if (!IsWebAddress(address)) return card;
  card.address = address;
  card.host = WebHost(address);
  // As the networks show a site: without the "www." most addresses carry.
  if (card.host.rfind("www.", 0) == 0) card.host.erase(0, 4);
  card.title = title;
  card.description = description;
  card.pictureLoading = true;
  return card;
}

void WithPicture(LinkCardContent& card, const SharedPicture& picture,
                 const std::string& goesWithout) {
  card.pictureLoading = false;
  card.picture = picture.pixels;
  card.pictureMissing = picture.picture.missing;
  if (const auto& thumbnail = picture.picture.thumbnail)
    card.pictureSaid = "Картинка карточки: со страницы записи, " +
                       std::to_string((thumbnail->bytes.size() + 1023) / 1024) + " КБ (" +
                       thumbnail->mimeType + ").";
  else
    card.pictureSaid = "Картинка карточки: нет (" + picture.picture.missing + ")" +
                       (goesWithout.empty() ? "." : "; " + goesWithout + ".");
}

void FetchCardPicture(PublishingWorker& worker, const std::shared_ptr<PostPictures>& pictures,
                      const std::string& address, std::weak_ptr<bool> alive,
                      std::function<void(const SharedPicture&)> show) {
  if (!pictures || !IsWebAddress(address)) return;
  if (const auto had = pictures->Had(address)) {
    show(*had);
    return;
  }
  worker.Run([pictures, address, alive, show = std::move(show)](HttpExchanger& http) {
    std::shared_ptr<const SharedPicture> picture = pictures->Get(http, address);
    return std::function<void()>([alive, show, picture] {
      if (!alive.expired()) Guarded([&] { show(*picture); })();
    });
  });
}

void WithPage(LinkCardContent& card, const PageCard& page, CardFromPage fromPage) {
  if (fromPage == CardFromPage::kNothing) return;
  if (!page.title.empty()) card.title = page.title;
  if (!page.description.empty()) card.description = page.description;
  if (fromPage == CardFromPage::kTextsAndSite && !page.siteName.empty()) card.host = page.siteName;
}

void ShowPostCard(PostRow* row, const LinkCardContent& card, PublishingWorker& worker,
                  const std::shared_ptr<PostPictures>& pictures, std::weak_ptr<bool> alive,
                  const std::string& goesWithout, CardFromPage fromPage) {
  if (!row) return;
  row->ShowCard(card);
  wxWeakRef<PostRow> shown(row);
  FetchCardPicture(worker, pictures, card.address, std::move(alive),
                   [shown, card, goesWithout, fromPage](const SharedPicture& picture) {
                     // The row may show another post's card by now.
                     if (!shown || !SameCard(shown->Card()->Content(), card)) return;
                     LinkCardContent withPicture = card;
                     WithPicture(withPicture, picture, goesWithout);
                     WithPage(withPicture, picture.page, fromPage);
                     shown->ShowCard(withPicture);
                   });
}

}  // namespace quillbay
