#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/bookmark_services.h"

namespace quillbay {

// A service of the round: its id and how its pages are recognised.
struct RoundService {
  std::string id;
  std::function<bool(std::string_view address)> isPage;
};

// One post's round through the services: which services were filled (or
// their share page opened) for the post's address, which one comes next, and
// whether the page of the one opened for the next-service key is still
// awaited for its fill. Services are counted by their place in the column:
// the thirteen first, in catalogue order, then those of the services
// catalogue.
class PostRound {
 public:
  // The thirteen.
  PostRound();

  // The services of the column in its order; the marks clear.
  void SetServices(std::vector<RoundService> services);
  // One more service at the end of the column (a service just taught); the
  // marks stay.
  void AddService(RoundService service);
  std::size_t ServiceCount() const { return services_.size(); }
  // The place of a service by id.
  std::optional<std::size_t> IndexOf(std::string_view id) const;

  // The address the marks belong to.
  const std::string& Url() const { return url_; }

  // The URL field now holds `url`. Another address starts a new round: every
  // mark and every edited text clears, and true is returned.
  bool UrlEdited(std::string_view url);

  // The texts the user wrote for networks in place of their templates, by
  // service id: they belong to this post, and go with its round.
  using EditedTexts = std::map<std::string, std::string, std::less<>>;

  // A saved round: `url` with the services named in `markedIds` marked and
  // its edited texts. Ids the column does not have are kept for MarkedIds,
  // and go with the round.
  void Restore(std::string url, const std::vector<std::string>& markedIds, EditedTexts edited = {});

  // The network's text, written by the user; none: its template's.
  const std::string* EditedText(std::string_view id) const;
  void SetEditedText(std::string_view id, std::string text);
  // Back to the template's text.
  void ForgetEditedText(std::string_view id);
  const EditedTexts& Edited() const { return edited_; }

  // The pictures chosen for networks, as the draft keeps them
  // (RowPicturesText), by service id: they belong to this post as the
  // written texts do, and go with its round.
  const std::string* ChosenPictures(std::string_view id) const;
  void SetChosenPictures(std::string_view id, std::string kept);
  void ForgetChosenPictures(std::string_view id);
  void RestorePictures(EditedTexts pictures) { pictures_ = std::move(pictures); }
  const EditedTexts& Pictures() const { return pictures_; }

  // The service at `index` in column order was filled for this address.
  void Mark(std::size_t index);
  bool IsMarked(std::size_t index) const { return marked_.at(index); }
  // The ids of the marked services, in column order, then the restored ids
  // the column does not have.
  std::vector<std::string> MarkedIds() const;

  // The service at `index` cannot be opened now (no server for it, the
  // desktop refused its address): the next-service key passes it over until
  // it is opened, the round changes or Openable says it can be again.
  void CannotOpen(std::size_t index) { unopenable_.at(index) = true; }
  void Openable(std::size_t index) { unopenable_.at(index) = false; }
  bool IsUnopenable(std::size_t index) const { return unopenable_.at(index); }

  // The services the next-service key passes over besides the marked and the
  // unopenable ones (hidden ones, those between their two steps), by place;
  // places past its end are not passed over.
  using PassOver = std::vector<bool>;

  // The places top to bottom when the blogger has ordered the column
  // (ServiceLineup::ColumnPlaces); none: the places' own order.
  using Order = std::vector<std::size_t>;

  // The first service in column order without a mark and not passed over;
  // nullopt when there is none.
  std::optional<std::size_t> NextUnmarked(const PassOver& passOver = {},
                                          const Order& order = {}) const;

  // The next-service key: picks NextUnmarked(passOver, order) and awaits its
  // page for the fill. Nothing is awaited when there is none.
  std::optional<std::size_t> OpenNext(const PassOver& passOver = {}, const Order& order = {});
  // A page finished loading and `address` is on show. True when it belongs
  // to the awaited service: its fill is due now and the service is no longer
  // awaited. A load of another page (one that was under way when the key was
  // pressed, say) leaves it awaited.
  bool FillDueAfterLoad(std::string_view address);
  // The user opened a page of their own choice: no fill is awaited.
  void StopAwaiting() { awaited_.reset(); }
  std::optional<std::size_t> Awaited() const { return awaited_; }

 private:
  std::string url_;
  std::vector<RoundService> services_;
  std::vector<bool> marked_;
  std::vector<bool> unopenable_;
  std::vector<std::string> otherMarks_;  // restored, of services the column lacks
  EditedTexts edited_;
  EditedTexts pictures_;
  std::optional<std::size_t> awaited_;
};

}  // namespace quillbay
