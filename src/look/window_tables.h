#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The look of the main window as data: positions, colours, fonts and hover
// styles, in the notation the window was designed in (pixels at 96 dpi,
// colours as stored 0x00BBGGRR values, font heights as pixel heights).
namespace quillbay::layout {

struct Colour {
  std::uint32_t stored;  // 0x00BBGGRR
  constexpr std::uint8_t r() const { return stored & 0xFF; }
  constexpr std::uint8_t g() const { return (stored >> 8) & 0xFF; }
  constexpr std::uint8_t b() const { return (stored >> 16) & 0xFF; }
};

inline constexpr Colour kFormColour{15851456};      // #C0DFF1
inline constexpr Colour kTopStripColour{14660456};  // #68B3DF
inline constexpr Colour kTopLinksColour{14329424};  // #50A6DA
inline constexpr Colour kWhite{16777215};
inline constexpr Colour kServiceSplitterColour{16119285};  // #F5F5F5
inline constexpr Colour kBottomPanelColour{15790320};      // #F0F0F0
inline constexpr Colour kLeftBandColour{15132390};         // #E6E6E6
inline constexpr Colour kAdvertHighlightColour{1818357};   // #F5BE1B
inline constexpr Colour kLinkColour{11368997};             // #257AAD
inline constexpr Colour kLinkHoverColour{14859130};        // #7ABBE2
inline constexpr Colour kBlack{0};
inline constexpr Colour kHeadingColour{16247509};    // #D5EAF7
inline constexpr Colour kGreetingColour{270030};     // #CE1E04
inline constexpr Colour kFillButtonColour{9003293};  // #1D6189
inline constexpr Colour kCreditColour{6579300};      // #646464
inline constexpr Colour kWindowText{0};

struct Font {
  std::string_view face;  // "Arial" or "MS Sans Serif"; substituted at run time
  int pixelHeight;
  bool bold = false;
  bool underline = false;
};

struct Bounds {
  int left, top, width, height;
};

// The window's stored client size: 687 wide panels inside a 1-pixel border,
// a 49-pixel top strip over the 570-pixel client panel.
inline constexpr int kStoredClientWidth = 689;
inline constexpr int kStoredClientHeight = 621;

// Where the window is first placed, before the start-up centres it.
inline constexpr int kStoredLeft = 306;
inline constexpr int kStoredTop = 180;

// The panels inside the 1-pixel border: the top strip over the client panel,
// whose bottom panel, margins and splitters dock around the browser.
inline constexpr int kPanelWidth = kStoredClientWidth - 2;
inline constexpr int kTopStripHeight = 49;
inline constexpr int kTopLinksWidth = 65;
inline constexpr int kClientPanelHeight = kStoredClientHeight - 2 - kTopStripHeight;
inline constexpr int kMarginSize = 9;
inline constexpr int kServiceColumnWidth = 152;
inline constexpr int kBottomPanelMinHeight = 30;
inline constexpr int kServiceColumnHeight =
    kClientPanelHeight - 2 * kMarginSize - kBottomPanelMinHeight;
inline constexpr int kServiceSplitterWidth = 6;
inline constexpr int kBottomSplitterHeight = kMarginSize;
inline constexpr int kHighlightCornerRadius = 4;

// Form sizes set while the window is first shown.
inline constexpr int kWindowWidth = 690;
inline constexpr int kVerticalMargin = 200;
inline constexpr int kBottomPanelHeight = 280;
inline constexpr int kIntroShift = 20;
inline constexpr int kIntroDelayMs = 5000;

// A splitter lets its panel snap closed at this size or less, and keeps at
// least this much for the browser.
inline constexpr int kSplitterSnap = 30;

// The service column: button k (from 0) at top 8 + 32k, left 4, 33 high.
struct ServiceButton {
  std::string_view id;
  int width;
  int logoWidth, logoHeight;
};
inline constexpr std::array<ServiceButton, 13> kServiceButtons = {{
    {"memori", 90, 87, 22},
    {"moemesto", 109, 103, 19},
    {"toodoo", 74, 68, 14},
    {"myscoop", 82, 79, 21},
    {"ruspace", 80, 76, 22},
    {"yandex", 143, 139, 18},
    {"bobrdobr", 88, 82, 19},
    {"misterwong", 120, 115, 22},
    {"webmarks", 93, 90, 20},
    {"vaau", 61, 54, 16},
    {"myelect", 77, 68, 20},
    {"lopas", 82, 77, 20},
    {"news2", 85, 81, 17},
}};
// The row of a service's button; a service without one is a fault of the
// table, which the layout test catches, so the first row stands in.
constexpr const ServiceButton& ServiceButtonLayout(std::string_view id) {
  for (const auto& row : kServiceButtons)
    if (row.id == id) return row;
  return kServiceButtons[0];
}
inline constexpr int kServiceButtonLeft = 4;
inline constexpr int kServiceButtonTop = 8;
inline constexpr int kServiceButtonStep = 32;
inline constexpr int kServiceButtonHeight = 33;
// The buttons of the services catalogue below the thirteen: their drawn logo
// and this much air; then, after a gap, the "сервисы" button.
inline constexpr int kCatalogueServiceButtonMargin = 6;
inline constexpr int kServicesButtonGap = 4;
inline constexpr Font kServicesButtonFont{"Arial", 11, false, true};

// Labels: caption, position, font, text colour, background (none: the
// parent's colour).
struct Label {
  std::string_view name;
  std::string_view parent;
  std::string_view caption;
  int left, top;
  Font font;
  Colour colour;
  std::optional<Colour> background;
};

inline constexpr Font kSmallLink{"Arial", 9, false, true};
inline constexpr Font kBottomLink{"Arial", 11, false, true};
inline constexpr Font kCaptionFont{"Arial", 13, true, false};

inline constexpr std::array<Label, 14> kLabels = {{
    {"Label4", "Panel4", "о программе", 8, 3, kSmallLink, kWhite, {}},
    {"Label8", "Panel4", "мое имя", 8, 18, kSmallLink, kWhite, {}},
    {"Label1", "Panel2", "Ссылка спонсора:", 72, 5, {"Arial", 15, true, false}, kHeadingColour, {}},
    {"advertlink", "Panel2", "реклама", 72, 27, {"Arial", 12, false, true}, kWhite, {}},
    {"Label2", "Panel1", "блог автора", 72, 5, kBottomLink, kLinkColour, {}},
    {"Label3", "Panel1", "написать", 144, 5, kBottomLink, kLinkColour, {}},
    {"Label5", "Panel1", "новая версия", 202, 5, kBottomLink, kLinkColour, {}},
    {"Label6", "Panel1", "предложение для блоггера", 283, 5, kBottomLink, kLinkColour, {}},
    {"Label7", "Panel1", "реклама", 433, 5, kBottomLink, kLinkColour, kBottomPanelColour},
    {"Label10", "Panel1", "URL", 72, 56, kCaptionFont, kWindowText, {}},
    {"Label11", "Panel1", "Название закладки (поста)", 72, 104, kCaptionFont, kWindowText, {}},
    {"Label12", "Panel1", "Описание", 72, 152, kCaptionFont, kWindowText, {}},
    {"Label13", "Panel1", "Тэги", 72, 200, kCaptionFont, kWindowText, {}},
    {"Label9",
     "Panel1",
     "Label9",
     72,
     32,
     {"Arial", 11, false, false},
     kGreetingColour,
     kBottomPanelColour},
}};

// The four edit fields, in tab order.
struct Edit {
  std::string_view name;
  Bounds bounds;
};
inline constexpr std::array<Edit, 4> kFields = {{
    {"url", {72, 72, 329, 21}},
    {"nazv", {72, 120, 329, 21}},
    {"op", {72, 168, 329, 21}},
    {"tags", {72, 216, 329, 21}},
}};
inline constexpr Font kFieldFont{"Arial", 13, false, false};

inline constexpr Bounds kFillButtonBounds{287, 245, 113, 26};
inline constexpr Font kFillButtonFont{"Arial", 13, true, false};
// "публикация", to the left of the fill button and like it.
inline constexpr Bounds kPublishButtonBounds{166, 245, 113, 26};
inline constexpr Bounds kAdvertHighlightBounds{428, 3, 55, 21};
inline constexpr int kLeftBandWidth = 65;
inline constexpr int kCreditPanelWidth = 159;
inline constexpr Font kCreditFont{"Arial", 9, false, false};
inline constexpr std::string_view kCreditLine = "© 2008 Quillbay";

// The controls the intro step moves up, in the order they are moved.
inline constexpr std::array<std::string_view, 10> kInputBlock = {
    "Label10", "url",     "Label11", "nazv", "Label12",
    "op",      "Label13", "tags",    "add",  "PublishButton"};

// Hover styles of the link labels: what the pointer's moving over a label
// and its leaving set. Unset entries are left alone.
struct HoverStyle {
  std::optional<Colour> colour;
  std::optional<Colour> background;
  bool underline;
  std::optional<bool> highlightVisible;
};
struct LabelHover {
  std::string_view name;
  HoverStyle move;
  HoverStyle leave;
};
inline constexpr std::array<LabelHover, 7> kHoverStyles = {{
    {"Label2", {kLinkHoverColour, {}, false, {}}, {kLinkColour, {}, true, {}}},
    {"Label3", {kLinkHoverColour, {}, false, {}}, {kLinkColour, {}, true, {}}},
    {"Label4", {{}, {}, false, {}}, {{}, {}, true, {}}},
    {"Label5", {kLinkHoverColour, {}, false, {}}, {kLinkColour, {}, true, {}}},
    {"Label6", {kLinkHoverColour, {}, false, {}}, {kLinkColour, {}, true, {}}},
    {"Label7", {kBlack, kAdvertHighlightColour, false, true}, {kLinkColour, kWhite, true, false}},
    {"Label8", {{}, {}, false, {}}, {{}, {}, true, {}}},
}};

// The second line of the logo buttons' tooltips.
inline constexpr std::string_view kNextServiceKeyHint =
    "F3 — открыть следующий сервис без отметки и заполнить поля";

// The built-in page each link label shows.
struct PageLink {
  std::string_view label;
  std::string_view page;
};
inline constexpr std::array<PageLink, 5> kPageLinks = {
    {{"Label3", "P4"}, {"Label4", "P1"}, {"Label5", "P5"}, {"Label6", "P3"}, {"Label7", "P2"}}};

}  // namespace quillbay::layout
