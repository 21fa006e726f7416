#include "widgets/link_card_view_ui.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

#include "widgets/accessibility_ui.h"
#include "widgets/accessible_description_ui.h"

namespace quillbay {
namespace {

enum class Face { kPlain, kBold, kSmall };

const wxColour kCardBackground(0xFF, 0xFF, 0xFF);
const wxColour kQuoteBackground(0xEE, 0xF5, 0xFC);
const wxColour kBorder(0xCF, 0xD9, 0xDE);
const wxColour kInk(0x0F, 0x14, 0x19);
const wxColour kMuted(0x53, 0x64, 0x71);
const wxColour kAccent(0x33, 0x90, 0xEC);
const wxColour kNoPicture(0xEB, 0xEE, 0xF0);

// The card is no wider than this, however wide the window: its texts stay
// lines one can read, as in the networks' own timelines.
constexpr int kWidest = 460;

// The picture's size in the window's units: as wide as `room` allows,
// never more than twice its own pixels at the screen's density, its aspect
// kept, and no taller than `tallest`.
wxSize Fitted(const CardPixels& picture, int room, int tallest, double density) {
  const double own = picture.width / std::max(1.0, density);
  double width = std::min<double>(room, 2 * own);
  double height = width * picture.height / picture.width;
  if (height > tallest) {
    height = tallest;
    width = height * picture.width / picture.height;
  }
  return {std::max(1, static_cast<int>(std::lround(width))),
          std::max(1, static_cast<int>(std::lround(height)))};
}

// A picture in the network's frame: its aspect (width to height) held
// between `narrowest` and `widest`, what falls outside cut off equally on
// both sides, as wide as `room` allows and never more than twice the kept
// pixels at the screen's density. `kept` is the part of the picture shown.
wxSize Framed(const CardPixels& picture, int room, double narrowest, double widest, double density,
              wxRect& kept) {
  const double own = static_cast<double>(picture.width) / picture.height;
  const double aspect = std::clamp(own, narrowest, widest);
  kept = wxRect(0, 0, picture.width, picture.height);
  if (own > aspect) {
    kept.width = std::max(1, static_cast<int>(std::lround(picture.height * aspect)));
    kept.x = (picture.width - kept.width) / 2;
  } else if (own < aspect) {
    kept.height = std::max(1, static_cast<int>(std::lround(picture.width / aspect)));
    kept.y = (picture.height - kept.height) / 2;
  }
  const double width = std::min<double>(room, 2 * kept.width / std::max(1.0, density));
  return {std::max(1, static_cast<int>(std::lround(width))),
          std::max(1, static_cast<int>(std::lround(width / aspect)))};
}

// The frames the networks cut a link card's picture to: 1.91:1 for a
// picture on top or with a caption, no taller than that for one beside the
// texts when it is wide, and a quoted preview's picture keeps its aspect up
// to 4:3 standing.
constexpr double kLinkFrame = 1.91;
constexpr double kQuoteTallest = 4.0 / 3.0;
constexpr double kAnyWidth = 1e9;

}  // namespace

struct LinkCardView::Run {
  wxString text;
  wxPoint at;
  Face face;
  wxColour colour;
};

struct LinkCardView::Drawing {
  std::vector<Run> runs;
  wxRect picture;           // the picture, or the place that says there is none
  wxRect kept;              // the part of the picture's pixels shown in it
  bool hasPicture = false;  // a picture is drawn in it
  wxRect bar;               // the coloured bar, where the layout has one
  wxColour background = kCardBackground;
  int height = 0;
};

LinkCardView::LinkCardView(wxWindow* parent, const wxString& name)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, name) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetAccessibleName(this, "карточка ссылки");
  // Stretched by its sizer, it still stops at the card's width: beside it
  // is its parent, not a strip of its own background.
  SetMaxSize(wxSize(FromDIP(kWidest), -1));
  Bind(wxEVT_PAINT, &LinkCardView::OnPaint, this);
  Bind(wxEVT_SIZE, &LinkCardView::OnSize, this);
  Refit();
}

void LinkCardView::ShowCard(const LinkCardContent& content) {
  content_ = content;
  scaledFor_ = wxSize();
  SetAccessibleDescription(this, Said());
  Refit();
  Refresh();
}

LinkCardView::Drawing LinkCardView::Laid(int width) const {
  width = std::min(width, FromDIP(kWidest));
  const int pad = FromDIP(10);
  const int gap = FromDIP(4);
  const double density = GetContentScaleFactor();
  wxFont plain = GetFont();
  wxFont bold = plain.Bold();
  wxFont small = plain.Smaller();
  const auto fontOf = [&](Face face) -> const wxFont& {
    return face == Face::kBold ? bold : face == Face::kSmall ? small : plain;
  };

  Drawing drawing;
  const bool hasPixels =
      content_.picture && content_.picture->width > 0 && content_.picture->height > 0 &&
      content_.picture->rgba.size() ==
          static_cast<std::size_t>(content_.picture->width) * content_.picture->height * 4;
  // Words wrapped into at most `most` lines of `room`, the last one cut
  // with "…" when the text goes on.
  const auto lines = [&](const std::string& utf8, int x, int& y, int room, int most, Face face,
                         const wxColour& colour) {
    const wxString text = wxString::FromUTF8(utf8);
    if (text.empty() || room < 1) return;
    const wxFont& font = fontOf(face);
    const auto extent = [&](const wxString& s) {
      int w = 0, h = 0;
      GetTextExtent(s, &w, &h, nullptr, nullptr, &font);
      return wxSize(w, h);
    };
    std::vector<wxString> made;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
      wxString line;
      for (wxString word : wxSplit(paragraph, ' ', '\0')) {
        word.Trim(true).Trim(false);
        while (!word.empty() && static_cast<int>(made.size()) <= most) {
          const wxString tried = line.empty() ? word : line + " " + word;
          if (extent(tried).x <= room) {
            line = tried;
            break;
          }
          if (!line.empty()) {
            made.push_back(line);
            line.clear();
            continue;
          }
          // A word wider than the card is broken where it reaches the edge.
          std::size_t fits = 1;
          while (fits < word.length() && extent(word.Left(fits + 1)).x <= room) ++fits;
          made.push_back(word.Left(fits));
          word = word.Mid(fits);
        }
      }
      if (!line.empty()) made.push_back(line);
      if (static_cast<int>(made.size()) > most) break;
    }
    const bool more = static_cast<int>(made.size()) > most;
    if (more) made.resize(most);
    if (more && !made.empty()) {
      wxString& last = made.back();
      while (!last.empty() && extent(last + wxString(L"\u2026")).x > room) last.RemoveLast();
      last.Trim();
      last += wxString(L"\u2026");
    }
    const int lineHeight = extent("Ag").y;
    for (const wxString& shown : made) {
      drawing.runs.push_back({shown, wxPoint(x, y), face, colour});
      y += lineHeight;
    }
  };
  const auto picturePlace = [&](int x, int y, int room, double narrowest, double widest) {
    if (hasPixels) {
      const wxSize size = Framed(*content_.picture, room, narrowest, widest, density, drawing.kept);
      drawing.picture = wxRect(wxPoint(x + (room - size.x) / 2, y), size);
      drawing.hasPicture = true;
      return;
    }
    drawing.picture = wxRect(x, y, room, 0);
  };
  // The place that says there is no picture (yet): its line inside it.
  const auto noPictureLine = [&] {
    std::string said =
        content_.pictureLoading ? "ищу картинку на странице записи…" : "без картинки";
    if (!content_.pictureLoading && !content_.pictureMissing.empty())
      said += " (" + content_.pictureMissing + ")";
    int y = drawing.picture.y + gap * 2;
    lines(said, drawing.picture.x + pad, y, drawing.picture.width - 2 * pad, 4, Face::kSmall,
          kMuted);
    drawing.picture.height = std::max(drawing.picture.height, y - drawing.picture.y + gap * 2);
  };
  const bool wide = hasPixels && content_.picture->width >= 1.3 * content_.picture->height;

  int y = 0;
  if (content_.address.empty()) {
    y = pad;
    lines("Карточки нет: в поле URL нет адреса.", pad, y, width - 2 * pad, 2, Face::kSmall, kMuted);
    drawing.height = y + pad;
    return drawing;
  }
  switch (content_.layout) {
    case CardLayout::kPictureOnTop:
    case CardLayout::kPictureWithCaption:
    case CardLayout::kPictureBeside:
      // Without a picture the place that says so goes on top, with room
      // for why.
      if (content_.layout != CardLayout::kPictureBeside || wide || !hasPixels) {
        const bool beside = content_.layout == CardLayout::kPictureBeside;
        picturePlace(0, 0, width, kLinkFrame, beside ? kAnyWidth : kLinkFrame);
        if (!drawing.hasPicture) noPictureLine();
        y = drawing.picture.GetBottom() + 1 + pad;
        const int room = width - 2 * pad;
        if (content_.layout == CardLayout::kPictureBeside)
          lines(content_.host, pad, y, room, 1, Face::kSmall, kMuted);
        lines(content_.title, pad, y, room, 2, Face::kBold, kInk);
        if (content_.layout == CardLayout::kPictureOnTop) {
          lines(content_.description, pad, y, room, 3, Face::kPlain, kInk);
          y += gap;
          lines(content_.host, pad, y, room, 1, Face::kSmall, kMuted);
        } else if (content_.layout == CardLayout::kPictureBeside) {
          lines(content_.description, pad, y, room, 3, Face::kPlain, kMuted);
        } else {
          lines(content_.host, pad, y, room, 1, Face::kSmall, kMuted);
        }
        y += pad;
      } else {
        const int side = FromDIP(100);
        const wxSize size = Fitted(*content_.picture, side, side, density);
        drawing.picture = wxRect(wxPoint((side - size.x) / 2, (side - size.y) / 2), size);
        drawing.kept = wxRect(0, 0, content_.picture->width, content_.picture->height);
        drawing.hasPicture = true;
        const int x = side + pad;
        const int room = width - x - pad;
        y = pad;
        lines(content_.host, x, y, room, 1, Face::kSmall, kMuted);
        lines(content_.title, x, y, room, 2, Face::kBold, kInk);
        lines(content_.description, x, y, room, 3, Face::kPlain, kMuted);
        y = std::max(y + pad, side);
      }
      break;
    case CardLayout::kQuoteBar: {
      drawing.background = kQuoteBackground;
      const int x = pad + FromDIP(3) + FromDIP(8);
      const int room = width - x - pad;
      y = pad;
      lines(content_.host, x, y, room, 1, Face::kBold, kAccent);
      lines(content_.title, x, y, room, 2, Face::kBold, kInk);
      lines(content_.description, x, y, room, 4, Face::kPlain, kInk);
      y += gap;
      picturePlace(x, y, room, kQuoteTallest, kAnyWidth);
      if (!drawing.hasPicture) noPictureLine();
      y = drawing.picture.GetBottom() + 1 + pad;
      drawing.bar = wxRect(pad, pad, FromDIP(3), y - 2 * pad);
      break;
    }
  }
  drawing.height = y;
  return drawing;
}

std::vector<std::string> LinkCardView::Lines() const {
  std::vector<std::string> out;
  for (const Run& run : Laid(GetClientSize().x).runs) out.push_back(run.text.utf8_string());
  return out;
}

wxRect LinkCardView::PictureRect() const { return Laid(GetClientSize().x).picture; }

std::string LinkCardView::Said() const {
  std::string said;
  if (content_.address.empty())
    said = "Карточка ссылки: нет (в поле URL нет адреса).";
  else
    said = "Карточка ссылки: " + content_.address + "\nЗаголовок: " + content_.title +
           "\nОписание: " + content_.description;
  if (content_.address.empty()) return said;
  if (!content_.note.empty()) said += "\n" + content_.note;
  if (content_.pictureLoading)
    said += "\nКартинка карточки: ищу на странице записи…";
  else if (!content_.pictureSaid.empty())
    said += "\n" + content_.pictureSaid;
  else if (content_.picture)
    said += "\nКартинка карточки: со страницы записи.";
  else
    said +=
        "\nКартинка карточки: нет" +
        (content_.pictureMissing.empty() ? std::string() : " (" + content_.pictureMissing + ")") +
        ".";
  return said;
}

wxSize LinkCardView::DoGetBestClientSize() const {
  const int width = laidWidth_ > 0 ? laidWidth_ : FromDIP(440);
  return {width, Laid(width).height};
}

void LinkCardView::Refit() {
  const int width = GetClientSize().x > 1 ? GetClientSize().x : FromDIP(440);
  laidWidth_ = width;
  const int height = Laid(width).height;
  InvalidateBestSize();
  if (GetMinSize().y != height) {
    SetMinSize(wxSize(FromDIP(240), height));
    // The card's height follows its width: it is laid out again after this
    // size event is over.
    CallAfter([this] {
      if (heightChanged_)
        heightChanged_();
      else if (GetParent())
        GetParent()->Layout();
    });
  }
}

void LinkCardView::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (GetClientSize().x != laidWidth_) Refit();
  Refresh();
}

void LinkCardView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  const Drawing drawing = Laid(size.x);
  dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour()
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  dc.SetPen(wxPen(kBorder, FromDIP(1)));
  dc.SetBrush(wxBrush(drawing.background));
  dc.DrawRoundedRectangle(0, 0, std::min(size.x, FromDIP(kWidest)), size.y, FromDIP(8));

  if (drawing.hasPicture && content_.picture) {
    const double density = dc.GetContentScaleFactor();
    if (scaledFor_ != drawing.picture.GetSize() || scaledAt_ != density || !scaled_.IsOk()) {
      const CardPixels& pixels = *content_.picture;
      wxImage image(pixels.width, pixels.height, false);
      image.InitAlpha();
      unsigned char* rgb = image.GetData();
      unsigned char* alpha = image.GetAlpha();
      for (std::size_t i = 0; i < static_cast<std::size_t>(pixels.width) * pixels.height; ++i) {
        rgb[3 * i] = pixels.rgba[4 * i];
        rgb[3 * i + 1] = pixels.rgba[4 * i + 1];
        rgb[3 * i + 2] = pixels.rgba[4 * i + 2];
        alpha[i] = pixels.rgba[4 * i + 3];
      }
      // Scaled to the screen's own pixels, so that at 200 % the picture is
      // drawn from its pixels, not enlarged from a 96-dpi copy.
      const wxSize dense(
          std::max(1, static_cast<int>(std::lround(drawing.picture.width * density))),
          std::max(1, static_cast<int>(std::lround(drawing.picture.height * density))));
      if (drawing.kept != wxRect(image.GetSize())) image = image.GetSubImage(drawing.kept);
      if (dense != image.GetSize()) image.Rescale(dense.x, dense.y, wxIMAGE_QUALITY_HIGH);
      scaled_ = wxBitmap(image);
      scaled_.SetScaleFactor(density);
      scaledFor_ = drawing.picture.GetSize();
      scaledAt_ = density;
    }
    dc.DrawBitmap(scaled_, drawing.picture.GetTopLeft(), true);
  } else if (drawing.picture.height > 0) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kNoPicture));
    const wxRect inside = drawing.picture.Intersect(wxRect(size).Deflate(FromDIP(1)));
    dc.DrawRectangle(inside);
  }
  if (!drawing.bar.IsEmpty()) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kAccent));
    dc.DrawRectangle(drawing.bar);
  }
  wxFont plain = GetFont();
  for (const Run& run : drawing.runs) {
    dc.SetFont(run.face == Face::kBold    ? plain.Bold()
               : run.face == Face::kSmall ? plain.Smaller()
                                          : plain);
    dc.SetTextForeground(run.colour);
    dc.DrawText(run.text, run.at);
  }
}

}  // namespace quillbay
