#pragma once
#include <functional>
#include <memory>
#include <string>

#include "posting/post_row_ui.h"
#include "publishing/post_pictures.h"
#include "publishing/publishing_worker.h"
#include "widgets/link_card_view_ui.h"

// A post's link card as a network will draw it, with the picture every
// network's card shares.
namespace quillbay {

// The card of the page at `address` with the title and description the
// network gives it; its picture still to come. No address: no card to draw.
LinkCardContent PostCard(CardLayout layout, const std::string& address, const std::string& title,
                         const std::string& description);

// The card with what came of its picture; `goesWithout`: what becomes of
// the post without one, for a screen reader ("" when the network's server
// draws the card itself).
void WithPicture(LinkCardContent& card, const SharedPicture& picture,
                 const std::string& goesWithout = "");

// The post's picture for its card: at once when it is had already, else
// fetched (or waited for) on `worker`, then handed to `show` on the GUI
// thread while `alive` lives.
void FetchCardPicture(PublishingWorker& worker, const std::shared_ptr<PostPictures>& pictures,
                      const std::string& address, std::weak_ptr<bool> alive,
                      std::function<void(const SharedPicture&)> show);

// What of a card the network's server takes from the page itself rather
// than from the post: a server that draws the card reads the page's title
// and description, and some its site's name.
enum class CardFromPage { kNothing, kTexts, kTextsAndSite };

// The card with what the page says of itself, where it says it.
void WithPage(LinkCardContent& card, const PageCard& page, CardFromPage fromPage);

// The card in `row` at once, and again with its picture (and what the page
// says, per `fromPage`) once it is had, while `row` and `alive` live and the
// row still shows this card.
void ShowPostCard(PostRow* row, const LinkCardContent& card, PublishingWorker& worker,
                  const std::shared_ptr<PostPictures>& pictures, std::weak_ptr<bool> alive,
                  const std::string& goesWithout = "",
                  CardFromPage fromPage = CardFromPage::kNothing);

}  // namespace quillbay
