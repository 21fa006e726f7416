/*
 * Builds the main window and connects it to the rest of the program. The constructor creates the
 * controls from the layout tables, then the advert feed and the built-in pages, which are handed
 * controls that must already exist. Handlers, keys and accessible names come next, because they
 * follow the control pointers, and FormCreate runs last. Arrays tie table rows, members and
 * handlers together by index, so reordering one means reordering its partners. The bottom panel
 * paints its own shapes and places its docked parts again when its size changes.
 */
#include "app/main_window_ui.h"

#include <wx/bmpbndl.h>
#include <wx/dcbuffer.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <map>

#include "adverts/background_http_client.h"
#include "app/accessibility_ui.h"
#include "app/event_loop_ui.h"
#include "app/window_style_ui.h"
#include "common/embedded_resources.h"
#include "common/failure_report.h"
#include "common/product.h"
#include "services/service_catalogue.h"
#include "widgets/compact_entry_ui.h"
#include "widgets/dock_splitter_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"

// Building the main window from its tables and wiring its handlers.
namespace quillbay {
namespace {

// A resource that is absent or does not decode gives wxNullBitmap, so callers test IsOk instead of
// catching anything.
wxBitmap EmbeddedBitmap(const std::string& name, wxBitmapType type) {
  const auto data = FindEmbeddedResource(name);
  if (!data) return wxNullBitmap;
  // wxImage can read a PNG only once its handler is registered, and it owns the handler from then
  // on. The check keeps a second call from adding another.
  if (type == wxBITMAP_TYPE_PNG && !wxImage::FindHandler(wxBITMAP_TYPE_PNG))
    wxImage::AddHandler(new wxPNGHandler);
  // The stream reads the embedded bytes in place; the image is fully decoded on the next line, so
  // neither is needed after that.
  wxMemoryInputStream stream(data->data(), data->size());
  const wxImage image(stream, type);
  return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

// A picture with its double-density drawing ("<name>@2x"), where there is one.
wxBitmapBundle EmbeddedBitmaps(const std::string& name, wxBitmapType type) {
  const wxBitmap single = EmbeddedBitmap(name, type);
  const wxBitmap dense = EmbeddedBitmap(name + "@2x", type);
  // Without a dense drawing the bundle holds the single one alone. Without a single one it is
  // empty, even if a dense one exists, and its IsOk is false.
  if (!single.IsOk() || !dense.IsOk()) return wxBitmapBundle(single);
  return wxBitmapBundle::FromBitmaps(single, dense);
}

wxBitmapBundle ServiceLogo(std::string_view serviceId) {
  return EmbeddedBitmaps("logo_" + std::string(serviceId), wxBITMAP_TYPE_BMP);
}

// Every handler runs through this: a failure that escapes it ends in the
// standard error box and the program goes on.
template <typename Fn>
auto Guarded(Fn fn) {
  // The returned lambda keeps its own copy of fn, so it may outlive the function that wired it.
  // The parameter pack lets one wrapper serve event handlers and calls without arguments, such as
  // the one to FormCreate.
  return [fn](auto&... event) {
    try {
      fn(event...);
    } catch (...) {
      // current_exception has a value only while the catch block is running, so it is taken here
      // and passed on.
      ReportFailure(std::current_exception());
    }
  };
}

}  // namespace

// The advert line as the advert feed sees it.
class TForm1::AdvertLabelOnWindow : public AdvertLabel {
 public:
  explicit AdvertLabelOnWindow(TForm1& form) : form_(form) {}
  std::string Caption() const override { return form_.advertlink->Caption().utf8_string(); }
  void SetCaption(const std::string& utf8) override {
    form_.advertlink->SetCaption(wxString::FromUTF8(utf8));
  }

 private:
  // The form owns this object through advertLabel_, so a plain reference is enough.
  TForm1& form_;
};

namespace {
// Lies above the ids wx reserves and below the menu commands, which start at wxID_HIGHEST + 200.
enum TimerId { kTimer3 = wxID_HIGHEST + 1 };
}

TForm1::TForm1(MainWindowServices services)
    : wxFrame(nullptr, wxID_ANY,
              Utf8(std::string(kApplicationTitle) + " - умный помощник блоггера"),
              wxPoint(306, 180), wxDefaultSize, wxDEFAULT_FRAME_STYLE, "Form1"),
      Timer3(this, kTimer3),
      services_(std::move(services)) {
  SetBackgroundColour(ToColour(layout::kFormColour));
  SetFont(PixelFont("MS Sans Serif", 11));
  // The window manager takes the icon in device pixels: at 200 % the
  // double-density drawing, otherwise the 140 x 134 one.
  const wxBitmapBundle icons = EmbeddedBitmaps("APPICON", wxBITMAP_TYPE_PNG);
  if (icons.IsOk()) {
    wxIcon frameIcon;
    // At a scale factor of 2 this asks for 280 x 268 pixels. If the bundle has no dense drawing,
    // wx scales the single one up to that size.
    frameIcon.CopyFromBitmap(icons.GetBitmap(icons.GetDefaultSize() * GetContentScaleFactor()));
    SetIcon(frameIcon);
  }

  // The window's own 1-pixel inner border in its colour.
  auto* root = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Form1Client");
  root->SetBackgroundColour(ToColour(layout::kFormColour));
  auto* rootSizer = new wxBoxSizer(wxVERTICAL);
  CreateTopStrip(root);
  CreateClientPanel(root);
  // The strip has no margin below and Panel3 has none above, so the two touch and the root's
  // colour shows only around the outside.
  rootSizer->Add(Panel2, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 1);
  rootSizer->Add(Panel3, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 1);
  root->SetSizer(rootSizer);
  SetClientSize(layout::kStoredClientWidth, layout::kStoredClientHeight);
  Layout();

  // The feed is given a reference to this adapter, so the adapter is made first; it reads
  // advertlink, which CreateLabels has set by now.
  advertLabel_ = std::make_unique<AdvertLabelOnWindow>(*this);
  adverts_ = std::make_unique<AdvertFeed>(std::make_unique<BackgroundHttpClient>(&PostToGuiThread),
                                          services_.feedUrl, *advertLabel_, MakeGuiTimer(),
                                          MakeGuiTimer(), services_.opener, services_.feedLimits);
  // The name is read through the lambda at each call, so pages built later see a user name that
  // has changed since.
  pages_ = std::make_unique<BuiltInPages>(*wb, [this] { return UserName; }, services_.programPath);
  WireHandlers();
  WireKeyboard();
  DescribeMainWindow(*this);

  // The intro step counts from the window's creation, not from its showing.
  Timer3.Start(layout::kIntroDelayMs);
  // A failure in FormCreate ends in the error box here instead of leaving the constructor, which
  // would destroy the half-started window.
  Guarded([this] { FormCreate(); })();
}

TForm1::~TForm1() {
  // The browser's engine view goes before the windows that hold it.
  wb.reset();
}

void TForm1::CreateTopStrip(wxWindow* parent) {
  Panel2 = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(687, 49), wxBORDER_NONE, "Panel2");
  Panel2->SetBackgroundColour(ToColour(layout::kTopStripColour));
  // A width of -1 leaves the width to the sizer; the height of 49 holds because the strip is added
  // with proportion 0.
  Panel2->SetMinSize(wxSize(-1, 49));
  Panel4 = new wxPanel(Panel2, wxID_ANY, wxPoint(0, 0), wxSize(65, 49), wxBORDER_NONE, "Panel4");
  Panel4->SetBackgroundColour(ToColour(layout::kPanel4Colour));
}

// The order of creation matters: the splitters are given Panel9, Panel1 and the browser's control,
// and the three calls at the end put their controls into panels made here.
void TForm1::CreateClientPanel(wxWindow* parent) {
  Panel3 = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(687, 570), wxBORDER_NONE, "Panel3");
  Panel3->SetBackgroundColour(ToColour(layout::kWhite));
  // Makes a margin strip: the dimension given as -1 is stretched by the sizer, the other is its
  // fixed thickness.
  auto strip = [&](const char* name, wxSize size) {
    auto* p = new wxPanel(Panel3, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE, name);
    p->SetBackgroundColour(ToColour(layout::kFormColour));
    p->SetMinSize(size);
    return p;
  };
  Panel6 = strip("Panel6", wxSize(-1, 9));
  Panel5 = strip("Panel5", wxSize(9, -1));
  Panel9 = new wxPanel(Panel3, wxID_ANY, wxDefaultPosition, wxSize(152, 522), wxBORDER_NONE, "Panel9");
  Panel9->SetBackgroundColour(ToColour(layout::kWhite));
  Panel9->SetMinSize(wxSize(152, -1));
  // The browser comes first in the client panel's tab order.
  wb = std::make_unique<WebKitBrowserHost>(Panel3);
  wb->Control()->SetName("wb");
  Panel8 = strip("Panel8", wxSize(9, -1));
  Panel1 = new wxPanel(Panel3, wxID_ANY, wxDefaultPosition, wxSize(687, 30), wxBORDER_NONE, "Panel1");
  Panel1->SetBackgroundColour(ToColour(layout::kBottomPanelColour));
  Panel1->SetMinSize(wxSize(-1, 30));
  // A splitter gets the panel it is docked to and the control on its other side, so both must
  // exist already.
  Splitter1 =
      new DockSplitter(Panel3, "Splitter1", DockSplitter::Side::kLeft, Panel9, wb->Control(),
                       ToColour(layout::kSplitter1Colour), layout::kSplitterSnap);
  Splitter1->SetMinSize(wxSize(6, -1));
  Splitter2 = new DockSplitter(Panel3, "Splitter2", DockSplitter::Side::kBottom, Panel1,
                               wb->Control(), ToColour(layout::kFormColour), layout::kSplitterSnap);
  Splitter2->SetMinSize(wxSize(-1, 9));

  // Only the browser has proportion 1 in this row, so it takes the width left over. With Panel3 at
  // 687 and the minimum widths above, that is 687 - 9 - 152 - 6 - 9 = 511.
  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  middle->Add(Panel5, 0, wxEXPAND);
  middle->Add(Panel9, 0, wxEXPAND);
  middle->Add(Splitter1, 0, wxEXPAND);
  middle->Add(wb->Control(), 1, wxEXPAND);
  middle->Add(Panel8, 0, wxEXPAND);
  // Here the middle row takes the spare height: of 570, the strip, Splitter2 and Panel1 use 9 + 9
  // + 30, which leaves 522.
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(Panel6, 0, wxEXPAND);
  column->Add(middle, 1, wxEXPAND);
  column->Add(Splitter2, 0, wxEXPAND);
  column->Add(Panel1, 0, wxEXPAND);
  Panel3->SetSizer(column);

  CreateServiceColumn();
  CreateLabels();
  CreateBottomPanel();
}

void TForm1::CreateServiceColumn() {
  // Entry k must be the member for row k of kServiceButtons, and the array needs as many entries
  // as the table has rows. WireHandlers and WireKeyboard rely on the same order.
  FlatButton** members[] = {&memori, &moemesto, &toodoo, &myscoop, &ruspace, &yandex, &bobrdobr,
                            &misterwong, &webmarks, &vaau, &myelect, &lopas, &news2};
  for (std::size_t k = 0; k < layout::kServiceButtons.size(); ++k) {
    const auto& entry = layout::kServiceButtons[k];
    const wxPoint pos(layout::kServiceButtonLeft,
                      layout::kServiceButtonTop + layout::kServiceButtonStep * static_cast<int>(k));
    // The button shows a logo and no caption, so its accessible name has to come from
    // DescribeMainWindow.
    auto* button = new FlatButton(Panel9, wxID_ANY, wxEmptyString, ServiceLogo(entry.id), pos,
                                  wxSize(entry.width, layout::kServiceButtonHeight), Utf8(entry.id));
    button->SetTickColour(ToColour(layout::kLinkColour));
    *members[k] = button;
    serviceButtons_[k] = button;
  }
}

// The labels of the top strip and of the bottom panel, from the table. They
// come before the bottom panel's fields and button, which paint over them.
void TForm1::CreateLabels() {
  // Both maps are read with at(), so a row with an unknown parent or label name throws during
  // construction instead of leaving a member unset.
  const std::map<std::string_view, wxWindow*> parents = {
      {"Panel2", Panel2}, {"Panel4", Panel4}, {"Panel1", Panel1}};
  const std::map<std::string_view, TextLabel**> members = {
      {"Label1", &Label1}, {"Label2", &Label2}, {"Label3", &Label3}, {"Label4", &Label4},
      {"Label5", &Label5}, {"Label6", &Label6}, {"Label7", &Label7}, {"Label8", &Label8},
      {"Label9", &Label9}, {"Label10", &Label10}, {"Label11", &Label11},
      {"Label12", &Label12}, {"Label13", &Label13}, {"advertlink", &advertlink}};
  for (const auto& row : layout::kLabels) {
    // A row without a background passes an empty optional, which leaves that choice to TextLabel.
    std::optional<wxColour> background;
    if (row.background) background = ToColour(*row.background);
    auto* label = new TextLabel(parents.at(row.parent), Utf8(row.name), Utf8(row.caption),
                                wxPoint(row.left, row.top), ToFont(row.font),
                                ToColour(row.colour), background);
    *members.at(row.name) = label;
  }
  // Comes after the loop because the loop is what sets advertlink.
  advertlink->SetCursor(wxCursor(wxCURSOR_HAND));
}

void TForm1::CreateBottomPanel() {
  // Created in painting order; the two shapes are painted by the panel.
  Shape1 = {wxRect(0, 0, layout::kShape1Width, 30), ToColour(layout::kShape1Colour), false, true};
  // The shapes are plain data, not windows: they take no input and appear only when
  // PaintBottomPanel draws them.
  const auto& s2 = layout::kShape2Bounds;
  Shape2 = {wxRect(s2.left, s2.top, s2.width, s2.height), ToColour(layout::kShape2Colour), true,
            false};


  add = new FlatButton(Panel1, wxID_ANY, Utf8("заполнить поля"), wxNullBitmap,
                       wxPoint(layout::kAddBounds.left, layout::kAddBounds.top),
                       wxSize(layout::kAddBounds.width, layout::kAddBounds.height), "add");
  add->SetFont(ToFont(layout::kAddFont));
  add->SetForegroundColour(ToColour(layout::kAddColour));

  Panel10 = new wxPanel(Panel1, wxID_ANY, wxDefaultPosition, wxSize(layout::kPanel10Width, 30),
                        wxBORDER_NONE, "Panel10");
  Panel10->SetBackgroundColour(ToColour(layout::kShape1Colour));
  Panel10->SetFont(ToFont(layout::kCreditFont));
  Panel10->SetForegroundColour(ToColour(layout::kCreditColour));
  // The credit line is drawn with the font and colour set just above. A paint handler has to
  // create a wxPaintDC, or the area stays marked as needing a repaint.
  Panel10->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(Panel10);
    dc.SetFont(Panel10->GetFont());
    dc.SetTextForeground(Panel10->GetForegroundColour());
    dc.DrawLabel(Utf8(layout::kCreditLine), Panel10->GetClientRect(), wxALIGN_CENTRE);
  });

  // The order must match kEdits. It is also the order of creation, which wx uses as the tab order.
  wxTextCtrl** edits[] = {&url, &nazv, &op, &tags};
  for (std::size_t i = 0; i < layout::kEdits.size(); ++i) {
    const auto& field = layout::kEdits[i];
    auto* edit = new wxTextCtrl(Panel1, wxID_ANY, wxEmptyString,
                                wxPoint(field.bounds.left, field.bounds.top),
                                wxSize(field.bounds.width, field.bounds.height), wxBORDER_SIMPLE,
                                wxDefaultValidator, Utf8(field.name));
    edit->SetFont(ToFont(layout::kEditFont));
    edit->SetBackgroundColour(*wxWHITE);
    MakeCompactEntry(edit);
    // Setting the font and the compact style may change the size, so the table's size is applied
    // once more at the end.
    edit->SetSize(wxSize(field.bounds.width, field.bounds.height));
    *edits[i] = edit;
  }

  // wxAutoBufferedPaintDC requires this style. It also stops wx from erasing the background, so
  // PaintBottomPanel has to fill the whole panel itself.
  Panel1->SetBackgroundStyle(wxBG_STYLE_PAINT);
  Panel1->Bind(wxEVT_PAINT, &TForm1::PaintBottomPanel, this);
  Panel1->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayOutDockedInBottomPanel();
    // Skipping lets wx do its own handling of the size change as well.
    event.Skip();
  });
  // Places the docked parts once directly, without waiting for a size event.
  LayOutDockedInBottomPanel();
}

void TForm1::LayOutDockedInBottomPanel() {
  // Shape1 and Panel10 are docked left and right over the panel's height;
  // everything else keeps its stored position.
  const wxSize size = Panel1->GetClientSize();
  Shape1.bounds = wxRect(0, 0, layout::kShape1Width, size.y);
  Panel10->SetSize(size.x - layout::kPanel10Width, 0, layout::kPanel10Width, size.y);
  // Shape1 is only painted, so its new height shows after a repaint and not through any window
  // being resized.
  Panel1->Refresh();
}

void TForm1::PaintBottomPanel(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(Panel1);
  dc.SetBackground(wxBrush(Panel1->GetBackgroundColour()));
  dc.Clear();
  dc.SetPen(*wxTRANSPARENT_PEN);
  // Shape1 is drawn first, so Shape2 covers it where they overlap.
  for (const Shape* shape : {&Shape1, &Shape2}) {
    if (!shape->visible) continue;
    dc.SetBrush(wxBrush(shape->fill));
    if (shape->rounded)
      dc.DrawRoundedRectangle(shape->bounds, 4);
    else
      dc.DrawRectangle(shape->bounds);
  }
}

// Matches the window name each label was given from its table row. Labels not created yet are
// skipped, and an unknown name gives nullptr, which callers must expect.
TextLabel* TForm1::LabelByName(std::string_view name) const {
  for (TextLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9,
                           Label10, Label11, Label12, Label13, advertlink})
    if (label && label->GetName() == Utf8(name)) return label;
  return nullptr;
}

// Names other than the five controls fall through to the labels, so the result can be any label of
// the window, or nullptr.
wxWindow* TForm1::InputBlockControl(std::string_view name) const {
  if (name == "url") return url;
  if (name == "nazv") return nazv;
  if (name == "op") return op;
  if (name == "tags") return tags;
  if (name == "add") return add;
  return LabelByName(name);
}

void TForm1::WireHandlers() {
  using Handler = void (TForm1::*)();
  // Uses the index order of the members array in CreateServiceColumn: entry 3 is myscoop there and
  // myscoopClick here. A swap in one alone would make a button run another service's handler.
  const Handler serviceHandlers[] = {
      &TForm1::memoriClick,     &TForm1::moemestoClick, &TForm1::toodooClick,
      &TForm1::myscoopClick,    &TForm1::ruspaceClick,  &TForm1::yandexClick,
      &TForm1::bobrdobrClick,   &TForm1::misterwongClick, &TForm1::webmarksClick,
      &TForm1::vaauClick,       &TForm1::myelectClick,  &TForm1::lopasClick,
      &TForm1::news2Click};
  for (std::size_t k = 0; k < serviceButtons_.size(); ++k) {
    const Handler handler = serviceHandlers[k];
    serviceButtons_[k]->Bind(wxEVT_BUTTON,
                             Guarded([this, handler](wxCommandEvent&) { (this->*handler)(); }));
  }
  // WireKeyboard's Press sends this same event, so Ctrl+Enter and the menu command also arrive
  // here.
  add->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) { addClick(); }));
  // Both arguments are references, so wbBeforeNavigate2 can rewrite the address or stop the
  // navigation.
  wb->SetBeforeNavigate(
      [this](std::string& address, bool& cancel) { wbBeforeNavigate2(address, cancel); });
  // Links with target "_blank" open as the labels' links do, silently.
  wb->SetExternalLinkOpener([this](const std::string& address) {
    // Guarded would show the error box, so the exception is swallowed here; a false result from
    // Open is dropped too.
    try {
      services_.opener.Open(address);
    } catch (...) {
    }
  });

  const std::pair<TextLabel*, Handler> clicks[] = {
      {Label2, &TForm1::Label2Click}, {Label3, &TForm1::Label3Click},
      {Label4, &TForm1::Label4Click}, {Label5, &TForm1::Label5Click},
      {Label6, &TForm1::Label6Click}, {Label7, &TForm1::Label7Click},
      {Label8, &TForm1::Label8Click}, {advertlink, &TForm1::advertlinkClick}};
  for (const auto& [label, handler] : clicks)
    label->Bind(wxEVT_LEFT_UP, Guarded([this, handler](wxMouseEvent&) { (this->*handler)(); }));
  for (const auto& hover : layout::kHoverStyles) {
    // The result is used unchecked, so each name in kHoverStyles must be one that LabelByName
    // knows.
    TextLabel* label = LabelByName(hover.name);
    label->Bind(wxEVT_MOTION, Guarded([this, label](wxMouseEvent&) { LabelMouseMove(label); }));
    // A pointer that lands on the label by a jump and stays gets no move:
    // entering counts as the first one.
    label->Bind(wxEVT_ENTER_WINDOW,
                Guarded([this, label](wxMouseEvent&) { LabelMouseMove(label); }));
    label->Bind(wxEVT_LEAVE_WINDOW,
                Guarded([this, label](wxMouseEvent&) { LabelMouseLeave(label); }));
  }
  // The advert line has its own pair of hover handlers, with entering again treated as a move.
  advertlink->Bind(wxEVT_MOTION, Guarded([this](wxMouseEvent&) { advertlinkMouseMove(); }));
  advertlink->Bind(wxEVT_ENTER_WINDOW, Guarded([this](wxMouseEvent&) { advertlinkMouseMove(); }));
  advertlink->Bind(wxEVT_LEAVE_WINDOW, Guarded([this](wxMouseEvent&) { advertlinkMouseLeave(); }));

  // WireKeyboard later binds the same event on these fields. wx runs the later binding first, and
  // that one skips the event, so these handlers still get the key.
  url->Bind(wxEVT_KEY_DOWN, Guarded([this](wxKeyEvent& e) { urlKeyDown(e); }));
  nazv->Bind(wxEVT_KEY_DOWN, Guarded([this](wxKeyEvent& e) { nazvKeyDown(e); }));
  op->Bind(wxEVT_KEY_DOWN, Guarded([this](wxKeyEvent& e) { opKeyDown(e); }));
  // wxEVT_TEXT is sent for SetValue as well as for typing, so code that fills the field with it
  // also triggers urlChange.
  url->Bind(wxEVT_TEXT, Guarded([this](wxCommandEvent&) { urlChange(); }));
  // The frame sees every key first, wherever the focus is and whatever the
  // splitters hide.
  Bind(wxEVT_CHAR_HOOK, Guarded([this](wxKeyEvent& e) { FormCharHook(e); }));
  // The engine reports the end of a load from within its own signal; the
  // fill it may start waits for script replies, so it runs after the report.
  wb->SetLoadFinished([this] { CallAfter(Guarded([this] { wbLoadFinished(); })); });

  Bind(wxEVT_TIMER, Guarded([this](wxTimerEvent&) { Timer3Timer(); }), kTimer3);
  Bind(wxEVT_CLOSE_WINDOW, &TForm1::FormClose, this);
}

}  // namespace quillbay
