#include <wx/bmpbndl.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <map>

#include "adverts/background_http_client.h"
#include "common/embedded_resources.h"
#include "common/product.h"
#include "look/window_style_ui.h"
#include "page_reading/post_reading_ui.h"
#include "services/bookmark_services.h"
#include "teaching/teach_bar_ui.h"
#include "teaching/teach_dialog_ui.h"
#include "teaching/teaching_session_ui.h"
#include "widgets/compact_entry_ui.h"
#include "widgets/dock_splitter_ui.h"
#include "widgets/event_loop_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/guarded_ui.h"
#include "widgets/message_boxes_ui.h"
#include "widgets/text_label_ui.h"
#include "window/accessibility_ui.h"
#include "window/blog_watching_ui.h"
#include "window/due_sending_ui.h"
#include "window/main_window_ui.h"
#include "window/service_logo_ui.h"

// Building the main window from its tables and wiring its handlers.
namespace quillbay {
namespace {

wxBitmap EmbeddedBitmap(const std::string& name, wxBitmapType type) {
  const auto data = FindEmbeddedResource(name);
  if (!data) return wxNullBitmap;
  if (type == wxBITMAP_TYPE_PNG && !wxImage::FindHandler(wxBITMAP_TYPE_PNG))
    wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(data->data(), data->size());
  const wxImage image(stream, type);
  return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

// A picture with its double-density drawing ("<name>@2x"), where there is one.
wxBitmapBundle EmbeddedBitmaps(const std::string& name, wxBitmapType type) {
  const wxBitmap single = EmbeddedBitmap(name, type);
  const wxBitmap dense = EmbeddedBitmap(name + "@2x", type);
  if (!single.IsOk() || !dense.IsOk()) return wxBitmapBundle(single);
  return wxBitmapBundle::FromBitmaps(single, dense);
}

wxBitmapBundle ServiceLogo(std::string_view serviceId) {
  return EmbeddedBitmaps("logo_" + std::string(serviceId), wxBITMAP_TYPE_BMP);
}

}  // namespace

// The advert line as the advert feed sees it.
class MainWindow::AdvertLabelOnWindow : public AdvertLabel {
 public:
  explicit AdvertLabelOnWindow(TextLabel* label) : label_(label) {}
  std::string Caption() const override { return label_->Caption().utf8_string(); }
  void SetCaption(const std::string& utf8) override {
    label_->SetCaption(wxString::FromUTF8(utf8));
  }

 private:
  TextLabel* label_;
};

namespace {
enum TimerId { kIntroTimerId = wxID_HIGHEST + 1 };
}

MainWindow::MainWindow(MainWindowServices services)
    : wxFrame(nullptr, wxID_ANY,
              Utf8(std::string(kApplicationTitle) + " - умный помощник блоггера"),
              wxPoint(layout::kStoredLeft, layout::kStoredTop), wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, "Form1"),
      services_(std::move(services)),
      profile_(services_.nameStore),
      introTimer_(this, kIntroTimerId) {
  SetBackgroundColour(ToColour(layout::kFormColour));
  SetFont(PixelFont("MS Sans Serif", 11));
  LoadServices();
  // The window manager takes the icon in device pixels: at 200 % the
  // double-density drawing, otherwise the 140 x 134 one.
  const wxBitmapBundle icons = EmbeddedBitmaps("APPICON", wxBITMAP_TYPE_PNG);
  if (icons.IsOk()) {
    wxIcon frameIcon;
    frameIcon.CopyFromBitmap(icons.GetBitmap(icons.GetDefaultSize() * GetContentScaleFactor()));
    SetIcon(frameIcon);
  }

  // The window's own 1-pixel inner border in its colour.
  auto* root =
      new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Form1Client");
  root->SetBackgroundColour(ToColour(layout::kFormColour));
  auto* rootSizer = new wxBoxSizer(wxVERTICAL);
  CreateTopStrip(root);
  CreateClientPanel(root);
  rootSizer->Add(ui_.topStrip, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 1);
  rootSizer->Add(ui_.clientPanel, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 1);
  root->SetSizer(rootSizer);
  SetClientSize(layout::kStoredClientWidth, layout::kStoredClientHeight);
  Layout();

  advertLabel_ = std::make_unique<AdvertLabelOnWindow>(ui_.sponsorLink);
  adverts_ = std::make_unique<AdvertFeed>(std::make_unique<BackgroundHttpClient>(&PostToGuiThread),
                                          services_.feedUrl, *advertLabel_, MakeGuiTimer(),
                                          MakeGuiTimer(), services_.opener, services_.feedLimits);
  navigator_ = std::make_unique<Navigator>(
      *browser_, [this] { return profile_.Name(); }, services_.programPath);
  WireHandlers();
  WireKeyboard();
  // Its bar goes below the teaching bar, above the page.
  postReading_ = std::make_unique<PostReading>(
      this, ui_.teachBar->GetContainingSizer(), 1,
      PostReading::Fields{ui_.urlField, ui_.titleField, ui_.descriptionField, ui_.tagsField});
  CreatePublishing();
  postReading_->SetBlogAddress(choices_.blogAddress);
  CreateWatching();
  CreateDueSending();
  DescribeMainWindow(*this);

  // The intro step counts from the window's creation, not from its showing.
  introTimer_.Start(layout::kIntroDelayMs);
  Guarded([this] {
    RestorePost();
    profile_.Load();
  })();
}

MainWindow::~MainWindow() {
  teaching_.reset();
  // Requests under way are abandoned; their answers find nobody.
  while (!networks_.empty()) networks_.pop_back();
  // The browser's engine view goes before the windows that hold it.
  browser_.reset();
}

void MainWindow::CreateTopStrip(wxWindow* parent) {
  ui_.topStrip =
      new wxPanel(parent, wxID_ANY, wxDefaultPosition,
                  wxSize(layout::kPanelWidth, layout::kTopStripHeight), wxBORDER_NONE, "Panel2");
  ui_.topStrip->SetBackgroundColour(ToColour(layout::kTopStripColour));
  ui_.topStrip->SetMinSize(wxSize(-1, layout::kTopStripHeight));
  ui_.topLinksPanel =
      new wxPanel(ui_.topStrip, wxID_ANY, wxPoint(0, 0),
                  wxSize(layout::kTopLinksWidth, layout::kTopStripHeight), wxBORDER_NONE, "Panel4");
  ui_.topLinksPanel->SetBackgroundColour(ToColour(layout::kTopLinksColour));
}

void MainWindow::CreateClientPanel(wxWindow* parent) {
  ui_.clientPanel =
      new wxPanel(parent, wxID_ANY, wxDefaultPosition,
                  wxSize(layout::kPanelWidth, layout::kClientPanelHeight), wxBORDER_NONE, "Panel3");
  ui_.clientPanel->SetBackgroundColour(ToColour(layout::kWhite));
  auto strip = [&](const char* name, wxSize size) {
    auto* p = new wxPanel(ui_.clientPanel, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE, name);
    p->SetBackgroundColour(ToColour(layout::kFormColour));
    p->SetMinSize(size);
    return p;
  };
  ui_.topMargin = strip("Panel6", wxSize(-1, layout::kMarginSize));
  ui_.leftMargin = strip("Panel5", wxSize(layout::kMarginSize, -1));
  ui_.serviceColumn = new ScrollingColumn(
      ui_.clientPanel, wxSize(layout::kServiceColumnWidth, layout::kServiceColumnHeight), "Panel9");
  ui_.serviceColumn->SetBackgroundColour(ToColour(layout::kWhite));
  // Buttons that do not fit scroll, up and down only; the scroll bar shows
  // when it is needed.
  ui_.serviceColumn->SetScrollRate(0, layout::kServiceButtonStep / 4);
  // A notch of the wheel brings one more button into view.
  ui_.serviceColumn->SetWheelNotch(layout::kServiceButtonStep);
  ui_.serviceColumn->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
  ui_.serviceColumn->SetMinSize(wxSize(layout::kServiceColumnWidth, -1));
  // The browser comes first in the client panel's tab order.
  browser_ = std::make_unique<WebKitBrowserHost>(ui_.clientPanel);
  browser_->Control()->SetName("wb");
  ui_.rightMargin = strip("Panel8", wxSize(layout::kMarginSize, -1));
  ui_.bottomPanel = new wxPanel(ui_.clientPanel, wxID_ANY, wxDefaultPosition,
                                wxSize(layout::kPanelWidth, layout::kBottomPanelMinHeight),
                                wxBORDER_NONE, "Panel1");
  ui_.bottomPanel->SetBackgroundColour(ToColour(layout::kBottomPanelColour));
  ui_.bottomPanel->SetMinSize(wxSize(-1, layout::kBottomPanelMinHeight));
  ui_.serviceColumnSplitter = new DockSplitter(
      ui_.clientPanel, "Splitter1", DockSplitter::Side::kLeft, ui_.serviceColumn,
      browser_->Control(), ToColour(layout::kServiceSplitterColour), layout::kSplitterSnap);
  ui_.serviceColumnSplitter->SetMinSize(wxSize(layout::kServiceSplitterWidth, -1));
  ui_.bottomPanelSplitter =
      new DockSplitter(ui_.clientPanel, "Splitter2", DockSplitter::Side::kBottom, ui_.bottomPanel,
                       browser_->Control(), ToColour(layout::kFormColour), layout::kSplitterSnap);
  ui_.bottomPanelSplitter->SetMinSize(wxSize(-1, layout::kBottomSplitterHeight));

  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  middle->Add(ui_.leftMargin, 0, wxEXPAND);
  middle->Add(ui_.serviceColumn, 0, wxEXPAND);
  middle->Add(ui_.serviceColumnSplitter, 0, wxEXPAND);
  // The teaching bar sits above the page, as wide as the page.
  ui_.teachBar = new TeachBar(ui_.clientPanel);
  auto* page = new wxBoxSizer(wxVERTICAL);
  page->Add(ui_.teachBar, 0, wxEXPAND);
  page->Add(browser_->Control(), 1, wxEXPAND);
  middle->Add(page, 1, wxEXPAND);
  middle->Add(ui_.rightMargin, 0, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(ui_.topMargin, 0, wxEXPAND);
  column->Add(middle, 1, wxEXPAND);
  column->Add(ui_.bottomPanelSplitter, 0, wxEXPAND);
  column->Add(ui_.bottomPanel, 0, wxEXPAND);
  ui_.clientPanel->SetSizer(column);

  CreateServiceColumn();
  CreateLabels();
  CreateBottomPanel();
}

// One logo button per service of the catalogue, in its order; the button's
// window name is the service's id.
void MainWindow::CreateServiceColumn() {
  const auto& services = BookmarkServices();
  for (std::size_t k = 0; k < services.size(); ++k) {
    const std::string_view id = services[k].id;
    const auto& entry = layout::ServiceButtonLayout(id);
    const wxPoint pos(layout::kServiceButtonLeft,
                      layout::kServiceButtonTop + layout::kServiceButtonStep * static_cast<int>(k));
    auto* button =
        new FlatButton(ui_.serviceColumn, wxID_ANY, wxEmptyString, ServiceLogo(id), pos,
                       wxSize(entry.width, layout::kServiceButtonHeight), Utf8(std::string(id)));
    button->SetTickColour(ToColour(layout::kLinkColour));
    ui_.serviceButtons[k] = button;
  }
  CreateCatalogueServiceButtons();
  ui_.servicesButton = new FlatButton(ui_.serviceColumn, wxID_ANY, Utf8("сервисы"), wxNullBitmap,
                                      wxDefaultPosition, wxDefaultSize, "services");
  ui_.servicesButton->SetFont(ToFont(layout::kServicesButtonFont));
  ui_.servicesButton->SetForegroundColour(ToColour(layout::kLinkColour));
  ui_.servicesButton->SetSize(ui_.servicesButton->GetBestSize());
  LayOutServiceColumn();
}

// The services of the catalogue get buttons drawn like the logos above them;
// each button's window name is the service's id.
void MainWindow::CreateCatalogueServiceButtons() {
  for (const CatalogueService& service : lineup_->CatalogueServices())
    CreateCatalogueServiceButton(service);
}

FlatButton* MainWindow::CreateCatalogueServiceButton(const CatalogueService& service) {
  const int maxLogoWidth = layout::kServiceColumnWidth - 2 * layout::kServiceButtonLeft -
                           layout::kCatalogueServiceButtonMargin;
  const wxColour colour((service.colour >> 16) & 0xFF, (service.colour >> 8) & 0xFF,
                        service.colour & 0xFF);
  const wxBitmapBundle logo = DrawnServiceLogo(Utf8(service.name), colour, maxLogoWidth);
  const wxSize logoSize = logo.GetDefaultSize();
  auto* button = new FlatButton(
      ui_.serviceColumn, wxID_ANY, wxEmptyString, logo, wxDefaultPosition,
      wxSize(logoSize.x + layout::kCatalogueServiceButtonMargin, layout::kServiceButtonHeight),
      Utf8(service.id));
  button->SetTickColour(ToColour(layout::kLinkColour));
  ui_.catalogueServiceButtons.push_back(button);
  return button;
}

// The shown services one under another in the column's order, at the step
// of the thirteen's stored places (which they keep when nothing is hidden or
// moved), then "сервисы". The column stays scrolled where it was.
void MainWindow::LayOutServiceColumn() {
  ScrollingColumn* column = ui_.serviceColumn;
  const auto place = [column](wxWindow* button, int top) {
    button->Move(column->CalcScrolledPosition(wxPoint(layout::kServiceButtonLeft, top)));
  };
  int top = layout::kServiceButtonTop;
  for (const std::size_t at : lineup_->ColumnPlaces()) {
    const LineupEntry& entry = lineup_->All()[at];
    FlatButton* button = ServiceButton(entry.id);
    if (!button) continue;
    const bool shown = lineup_->IsShown(entry.id);
    button->Show(shown);
    if (!shown) continue;
    place(button, top);
    top += layout::kServiceButtonStep;
  }
  top += layout::kServicesButtonGap;
  place(ui_.servicesButton, top);
  column->SetVirtualSize(layout::kServiceColumnWidth,
                         top + ui_.servicesButton->GetSize().y + layout::kServiceButtonTop);
  column->Refresh();
}

void MainWindow::ScrollToButton(FlatButton* button) {
  if (!button || !button->IsShown()) return;
  ScrollingColumn* column = ui_.serviceColumn;
  const wxRect visible(wxPoint(0, 0), column->GetClientSize());
  if (visible.Contains(button->GetRect())) return;
  int stepX = 0, stepY = 1;
  column->GetScrollPixelsPerUnit(&stepX, &stepY);
  const wxPoint logical = column->CalcUnscrolledPosition(button->GetPosition());
  column->Scroll(-1, std::max(0, logical.y - layout::kServiceButtonTop) / std::max(1, stepY));
}

FlatButton* MainWindow::ServiceButton(std::string_view serviceId) const {
  const wxString name = Utf8(std::string(serviceId));
  for (FlatButton* button : ui_.serviceButtons)
    if (button->GetName() == name) return button;
  for (FlatButton* button : ui_.catalogueServiceButtons)
    if (button->GetName() == name) return button;
  return nullptr;
}

// The labels of the top strip and of the bottom panel, from the table. They
// come before the bottom panel's fields and button, which paint over them.
void MainWindow::CreateLabels() {
  const std::map<std::string_view, wxWindow*> parents = {
      {"Panel2", ui_.topStrip}, {"Panel4", ui_.topLinksPanel}, {"Panel1", ui_.bottomPanel}};
  const std::map<std::string_view, TextLabel**> members = {
      {"Label1", &ui_.sponsorHeading},  {"Label2", &ui_.authorBlogLink},
      {"Label3", &ui_.writeLink},       {"Label4", &ui_.aboutLink},
      {"Label5", &ui_.newVersionLink},  {"Label6", &ui_.bloggerOfferLink},
      {"Label7", &ui_.advertisingLink}, {"Label8", &ui_.myNameLink},
      {"Label9", &ui_.greeting},        {"Label10", &ui_.urlCaption},
      {"Label11", &ui_.titleCaption},   {"Label12", &ui_.descriptionCaption},
      {"Label13", &ui_.tagsCaption},    {"advertlink", &ui_.sponsorLink}};
  for (const auto& row : layout::kLabels) {
    std::optional<wxColour> background;
    if (row.background) background = ToColour(*row.background);
    auto* label = new TextLabel(parents.at(row.parent), Utf8(row.name), Utf8(row.caption),
                                wxPoint(row.left, row.top), ToFont(row.font), ToColour(row.colour),
                                background);
    *members.at(row.name) = label;
  }
  ui_.sponsorLink->SetCursor(wxCursor(wxCURSOR_HAND));
}

void MainWindow::CreateBottomPanel() {
  // Created in painting order; the two shapes are painted by the panel.
  leftBand_ = {wxRect(0, 0, layout::kLeftBandWidth, layout::kBottomPanelMinHeight),
               ToColour(layout::kLeftBandColour), false, true};
  const auto& highlight = layout::kAdvertHighlightBounds;
  advertHighlight_ = {wxRect(highlight.left, highlight.top, highlight.width, highlight.height),
                      ToColour(layout::kAdvertHighlightColour), true, false};

  ui_.fillButton = new FlatButton(
      ui_.bottomPanel, wxID_ANY, Utf8("заполнить поля"), wxNullBitmap,
      wxPoint(layout::kFillButtonBounds.left, layout::kFillButtonBounds.top),
      wxSize(layout::kFillButtonBounds.width, layout::kFillButtonBounds.height), "add");
  ui_.fillButton->SetFont(ToFont(layout::kFillButtonFont));
  ui_.fillButton->SetForegroundColour(ToColour(layout::kFillButtonColour));
  ui_.publishButton = new FlatButton(
      ui_.bottomPanel, wxID_ANY, Utf8("публикация"), wxNullBitmap,
      wxPoint(layout::kPublishButtonBounds.left, layout::kPublishButtonBounds.top),
      wxSize(layout::kPublishButtonBounds.width, layout::kPublishButtonBounds.height),
      "PublishButton");
  ui_.publishButton->SetFont(ToFont(layout::kFillButtonFont));
  ui_.publishButton->SetForegroundColour(ToColour(layout::kFillButtonColour));

  ui_.creditPanel = new wxPanel(ui_.bottomPanel, wxID_ANY, wxDefaultPosition,
                                wxSize(layout::kCreditPanelWidth, 30), wxBORDER_NONE, "Panel10");
  ui_.creditPanel->SetBackgroundColour(ToColour(layout::kLeftBandColour));
  ui_.creditPanel->SetFont(ToFont(layout::kCreditFont));
  ui_.creditPanel->SetForegroundColour(ToColour(layout::kCreditColour));
  ui_.creditPanel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(ui_.creditPanel);
    dc.SetFont(ui_.creditPanel->GetFont());
    dc.SetTextForeground(ui_.creditPanel->GetForegroundColour());
    dc.DrawLabel(Utf8(layout::kCreditLine), ui_.creditPanel->GetClientRect(), wxALIGN_CENTRE);
  });

  wxTextCtrl** edits[] = {&ui_.urlField, &ui_.titleField, &ui_.descriptionField, &ui_.tagsField};
  for (std::size_t i = 0; i < layout::kFields.size(); ++i) {
    const auto& field = layout::kFields[i];
    auto* edit = new wxTextCtrl(ui_.bottomPanel, wxID_ANY, wxEmptyString,
                                wxPoint(field.bounds.left, field.bounds.top),
                                wxSize(field.bounds.width, field.bounds.height), wxBORDER_SIMPLE,
                                wxDefaultValidator, Utf8(field.name));
    edit->SetFont(ToFont(layout::kFieldFont));
    edit->SetBackgroundColour(*wxWHITE);
    MakeCompactEntry(edit);
    edit->SetSize(wxSize(field.bounds.width, field.bounds.height));
    *edits[i] = edit;
  }

  ui_.bottomPanel->SetBackgroundStyle(wxBG_STYLE_PAINT);
  ui_.bottomPanel->Bind(wxEVT_PAINT, &MainWindow::PaintBottomPanel, this);
  ui_.bottomPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayOutDockedInBottomPanel();
    event.Skip();
  });
  LayOutDockedInBottomPanel();
}

void MainWindow::LayOutDockedInBottomPanel() {
  // The left band and the credit panel are docked left and right over the
  // panel's height; everything else keeps its stored position.
  const wxSize size = ui_.bottomPanel->GetClientSize();
  leftBand_.bounds = wxRect(0, 0, layout::kLeftBandWidth, size.y);
  ui_.creditPanel->SetSize(size.x - layout::kCreditPanelWidth, 0, layout::kCreditPanelWidth,
                           size.y);
  ui_.bottomPanel->Refresh();
}

void MainWindow::PaintBottomPanel(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(ui_.bottomPanel);
  dc.SetBackground(wxBrush(ui_.bottomPanel->GetBackgroundColour()));
  dc.Clear();
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (const Shape* shape : {&leftBand_, &advertHighlight_}) {
    if (!shape->visible) continue;
    dc.SetBrush(wxBrush(shape->fill));
    if (shape->rounded)
      dc.DrawRoundedRectangle(shape->bounds, layout::kHighlightCornerRadius);
    else
      dc.DrawRectangle(shape->bounds);
  }
}

TextLabel* MainWindow::LabelByName(std::string_view name) const {
  for (TextLabel* label :
       {ui_.sponsorHeading, ui_.authorBlogLink, ui_.writeLink, ui_.aboutLink, ui_.newVersionLink,
        ui_.bloggerOfferLink, ui_.advertisingLink, ui_.myNameLink, ui_.greeting, ui_.urlCaption,
        ui_.titleCaption, ui_.descriptionCaption, ui_.tagsCaption, ui_.sponsorLink})
    if (label && label->GetName() == Utf8(name)) return label;
  return nullptr;
}

wxWindow* MainWindow::InputBlockControl(std::string_view name) const {
  if (name == "url") return ui_.urlField;
  if (name == "nazv") return ui_.titleField;
  if (name == "op") return ui_.descriptionField;
  if (name == "tags") return ui_.tagsField;
  if (name == "add") return ui_.fillButton;
  if (name == "PublishButton") return ui_.publishButton;
  return LabelByName(name);
}

void MainWindow::WireHandlers() {
  std::vector<FlatButton*> columnButtons(ui_.serviceButtons.begin(), ui_.serviceButtons.end());
  columnButtons.insert(columnButtons.end(), ui_.catalogueServiceButtons.begin(),
                       ui_.catalogueServiceButtons.end());
  for (FlatButton* button : columnButtons) WireColumnButton(button);
  ui_.servicesButton->Bind(wxEVT_BUTTON,
                           Guarded([this](wxCommandEvent&) { ShowServicesDialog(); }));
  ui_.serviceColumn->TakeWheelOf(ui_.servicesButton);
  ui_.teachBar->SkipButton()->Bind(wxEVT_BUTTON,
                                   Guarded([this](wxCommandEvent&) { SkipTaughtField(); }));
  ui_.teachBar->CancelButton()->Bind(wxEVT_BUTTON,
                                     Guarded([this](wxCommandEvent&) { CancelTeaching(); }));
  ui_.teachBar->OpenButton()->Bind(wxEVT_BUTTON,
                                   Guarded([this](wxCommandEvent&) { OpenTeachingPage(); }));
  ui_.teachBar->AddressField()->Bind(wxEVT_TEXT_ENTER,
                                     Guarded([this](wxCommandEvent&) { OpenTeachingPage(); }));
  ui_.fillButton->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) { OnFillClicked(); }));
  ui_.publishButton->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) { OpenPublishing(); }));
  // Links with target "_blank" open as the labels' links do, silently.
  browser_->SetExternalLinkOpener([this](const std::string& address) {
    try {
      services_.opener.Open(address);
    } catch (...) {
    }
  });

  for (TextLabel* link : MenuLinks())
    link->Bind(wxEVT_LEFT_UP, Guarded([this, link](wxMouseEvent&) { FollowLink(link); }));
  for (const auto& hover : layout::kHoverStyles) {
    TextLabel* link = LabelByName(hover.name);
    link->Bind(wxEVT_MOTION, Guarded([this, link](wxMouseEvent&) { OnLinkHover(link, true); }));
    // A pointer that lands on the label by a jump and stays gets no move:
    // entering counts as the first one.
    link->Bind(wxEVT_ENTER_WINDOW,
               Guarded([this, link](wxMouseEvent&) { OnLinkHover(link, true); }));
    link->Bind(wxEVT_LEAVE_WINDOW,
               Guarded([this, link](wxMouseEvent&) { OnLinkHover(link, false); }));
  }
  ui_.sponsorLink->Bind(wxEVT_MOTION, Guarded([this](wxMouseEvent&) { OnSponsorLinkHover(true); }));
  ui_.sponsorLink->Bind(wxEVT_ENTER_WINDOW,
                        Guarded([this](wxMouseEvent&) { OnSponsorLinkHover(true); }));
  ui_.sponsorLink->Bind(wxEVT_LEAVE_WINDOW,
                        Guarded([this](wxMouseEvent&) { OnSponsorLinkHover(false); }));

  // Enter moves on to the next field; the key still reaches the field.
  const std::pair<wxTextCtrl*, wxTextCtrl*> nextField[] = {{ui_.urlField, ui_.titleField},
                                                           {ui_.titleField, ui_.descriptionField},
                                                           {ui_.descriptionField, ui_.tagsField}};
  for (const auto& [field, next] : nextField)
    field->Bind(wxEVT_KEY_DOWN,
                Guarded([this, next = next](wxKeyEvent& e) { MoveFocusOnEnter(e, next); }));
  ui_.urlField->Bind(wxEVT_TEXT, Guarded([this](wxCommandEvent&) { OnUrlEdited(); }));
  // The frame sees every key first, wherever the focus is and whatever the
  // splitters hide.
  Bind(wxEVT_CHAR_HOOK, Guarded([this](wxKeyEvent& e) { OnCharHook(e); }));
  // The engine reports the end of a load from within its own signal; the
  // fill it may start waits for script replies, so it runs after the report.
  browser_->SetLoadFinished([this] { CallAfter(Guarded([this] { OnPageLoaded(); })); });
  teaching_ = std::make_unique<TeachingSession>(
      *browser_,
      TeachingHooks{[this](const std::string& question) { ui_.teachBar->Ask(Utf8(question)); },
                    [this](const TeachingRound& round) { OnTaught(round); },
                    // The page's answer comes within the engine's callback:
                    // the notice waits until it has returned.
                    [this](const std::string& why) { Later([why] { ShowNoticeBox(why); }); },
                    [this] { HideTeachBar(); }});

  Bind(wxEVT_TIMER, Guarded([this](wxTimerEvent&) { OnIntroTimer(); }), kIntroTimerId);
  Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnClose, this);
}

void MainWindow::WireColumnButton(FlatButton* button) {
  const std::string id = button->GetName().utf8_string();
  button->Bind(wxEVT_BUTTON, Guarded([this, id](wxCommandEvent&) { OpenService(id); }));
  ui_.serviceColumn->TakeWheelOf(button);
}

}  // namespace quillbay
