#pragma once
#include <wx/bitmap.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "publishing/card_picture.h"

namespace quillbay {

// How a network lays out a link card; each network's part picks its own.
enum class CardLayout {
  kPictureOnTop,        // the picture, the title, a few lines of description, the host
  kPictureBeside,       // a wide picture on top, any other on the left, beside the host,
                        // the title and the description
  kQuoteBar,            // a coloured bar, the site, the title, the description, the picture
                        // under them
  kPictureWithCaption,  // the picture with the title and the host under it
};

// What a card shows.
struct LinkCardContent {
  CardLayout layout = CardLayout::kPictureOnTop;
  std::string address;  // the page the card links to
  std::string host;     // its site, as the card names it
  std::string title;
  std::string description;
  std::shared_ptr<const CardPixels> picture;  // none: "без картинки"
  bool pictureLoading = false;                // the picture is still being fetched
  std::string pictureMissing;                 // why there is none, when known
  std::string pictureSaid;                    // what is known of the picture, for screen readers
  std::string note;  // what the network does with the card, for screen readers
};

// A link card drawn the way the network will show it; without an address,
// a line that says there is none. Its height follows its width; screen
// readers hear what it shows.
class LinkCardView : public wxWindow {
 public:
  explicit LinkCardView(wxWindow* parent, const wxString& name = "LinkCard");

  void ShowCard(const LinkCardContent& content);
  const LinkCardContent& Content() const { return content_; }

  // The lines of text as they are drawn, wrapped and cut, top to bottom.
  std::vector<std::string> Lines() const;
  // Where the picture is drawn (or the place saying there is none), in the
  // window's units; empty when the card has no such place.
  wxRect PictureRect() const;
  // What a screen reader hears of the card.
  std::string Said() const;

  bool AcceptsFocus() const override { return false; }

  // Called when the card's height changed with its width or content; none:
  // its parent lays itself out again.
  void SetHeightChanged(std::function<void()> changed) { heightChanged_ = std::move(changed); }

 protected:
  wxSize DoGetBestClientSize() const override;

 private:
  struct Run;
  struct Drawing;
  Drawing Laid(int width) const;
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void Refit();

  LinkCardContent content_;
  std::function<void()> heightChanged_;
  int laidWidth_ = 0;
  // The picture scaled for the last rectangle and screen density it was drawn at.
  wxBitmap scaled_;
  wxSize scaledFor_;
  double scaledAt_ = 0;
};

}  // namespace quillbay
