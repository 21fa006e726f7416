#include "window/services_dialog_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "look/window_style_ui.h"
#include "services/service_lineup.h"
#include "widgets/dialog_buttons_ui.h"

namespace quillbay {
namespace {

const wxColour kHintColour(0xCE, 0x1E, 0x04);
// Behind the selected row: light enough for the row's own text colour.
const wxColour kSelectedRowColour(0xCC, 0xE4, 0xF7);

}  // namespace

ServicesDialog::ServicesDialog(wxWindow* parent, const ServiceLineup& lineup,
                               const std::string& instance, const std::string& blogAddress,
                               ServicesDialogActions actions)
    : wxDialog(parent, wxID_ANY, Utf8("сервисы"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "ServicesDialog"),
      lineup_(lineup),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, Utf8("Кнопки сервисов в колонке слева:")), 0, wxALL,
              8);
  auto* listAndButtons = new wxBoxSizer(wxHORIZONTAL);
  // Twenty-odd check boxes do not fit every screen: they scroll.
  list_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxSize(300, 320),
                               wxVSCROLL | wxBORDER_THEME, "ServiceList");
  list_->SetScrollRate(0, 10);
  rows_ = new wxBoxSizer(wxVERTICAL);
  for (const LineupEntry& entry : lineup.All()) {
    auto* box = new wxCheckBox(list_, wxID_ANY, Utf8(entry.name), wxDefaultPosition, wxDefaultSize,
                               0, wxDefaultValidator, Utf8(entry.id));
    box->SetValue(lineup.IsShown(entry.id));
    const std::string id = entry.id;
    box->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent& event) {
      Select(id);
      if (actions_.setShown) actions_.setShown(id, event.IsChecked());
    });
    box->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& event) {
      Select(id);
      event.Skip();
    });
    boxes_[id] = box;
  }
  list_->SetSizer(rows_);
  Arrange();
  listAndButtons->Add(list_, 1, wxEXPAND);

  auto* orderButtons = new wxBoxSizer(wxVERTICAL);
  upButton_ = new wxButton(this, wxID_ANY, Utf8("выше"), wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "MoveServiceUp");
  upButton_->SetToolTip(Utf8("Выбранный сервис на место выше (Alt+↑)"));
  upButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(-1); });
  downButton_ = new wxButton(this, wxID_ANY, Utf8("ниже"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "MoveServiceDown");
  downButton_->SetToolTip(Utf8("Выбранный сервис на место ниже (Alt+↓)"));
  downButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(1); });
  defaultOrderButton_ = new wxButton(this, wxID_ANY, Utf8("по умолчанию"), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "DefaultServiceOrder");
  defaultOrderButton_->SetToolTip(Utf8("Сервисы в порядке, в котором они поставляются"));
  defaultOrderButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RestoreOrder(); });
  orderButtons->Add(upButton_, 0, wxEXPAND | wxBOTTOM, 4);
  orderButtons->Add(downButton_, 0, wxEXPAND | wxBOTTOM, 12);
  orderButtons->Add(defaultOrderButton_, 0, wxEXPAND);
  listAndButtons->Add(orderButtons, 0, wxLEFT, 8);
  column->Add(listAndButtons, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

  column->Add(
      new wxStaticText(this, wxID_ANY, Utf8("Сервер Mastodon (например, mastodon.social):")), 0,
      wxLEFT | wxRIGHT | wxTOP, 8);
  instanceField_ = new wxTextCtrl(this, wxID_ANY, Utf8(instance), wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "MastodonInstance");
  instanceField_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnInstanceEdited(); });
  column->Add(instanceField_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  instanceHint_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  instanceHint_->SetForegroundColour(kHintColour);
  column->Add(instanceHint_, 0, wxLEFT | wxRIGHT, 8);

  column->Add(new wxStaticText(
                  this, wxID_ANY,
                  Utf8("Адрес блога, для «последних записей» (например, https://blog.example/):")),
              0, wxLEFT | wxRIGHT | wxTOP, 8);
  blogField_ = new wxTextCtrl(this, wxID_ANY, Utf8(blogAddress), wxDefaultPosition, wxDefaultSize,
                              0, wxDefaultValidator, "BlogAddress");
  blogField_->SetHint(Utf8("пусто: сайт первой прочитанной записи"));
  blogField_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnBlogEdited(); });
  column->Add(blogField_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  blogHint_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  blogHint_->SetForegroundColour(kHintColour);
  column->Add(blogHint_, 0, wxLEFT | wxRIGHT, 8);
  watchBox_ = new wxCheckBox(this, wxID_ANY, Utf8("следить за блогом"), wxDefaultPosition,
                             wxDefaultSize, 0, wxDefaultValidator, "WatchBlog");
  watchBox_->SetToolTip(Utf8(
      "Раз в 15 минут, пока программа открыта, читать ленту блога и сообщать о новых записях"));
  watchBox_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
    if (actions_.setWatching) actions_.setWatching(event.IsChecked());
  });
  column->Add(watchBox_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  watchStatus_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  0, "WatchStatus");
  column->Add(watchStatus_, 0, wxLEFT | wxRIGHT, 8);
  // Each keystroke applies at once; the settings file is written when the
  // typing is over: the field gives up the keyboard, or the dialog goes.
  for (wxTextCtrl* field : {instanceField_, blogField_})
    field->Bind(wxEVT_KILL_FOCUS, &ServicesDialog::OnFieldLeft, this);
  Bind(wxEVT_SHOW, &ServicesDialog::OnShown, this);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* folder =
      new wxButton(this, wxID_ANY, Utf8("Открыть папку services.json"), wxDefaultPosition,
                   wxDefaultSize, 0, wxDefaultValidator, "OpenServicesFolder");
  folder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.openFolder) actions_.openFolder();
  });
  buttons->Add(folder, 0, wxRIGHT, 8);
  auto* accounts = new wxButton(this, wxID_ANY, Utf8("учётные записи"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "OpenAccounts");
  accounts->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.openAccounts) actions_.openAccounts();
  });
  buttons->Add(accounts, 0, wxRIGHT, 8);
  AddCloseButton(*this, *buttons);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  Bind(wxEVT_CHAR_HOOK, &ServicesDialog::OnCharHook, this);
  EnableOrderButtons();
  SetSizerAndFit(column);
}

void ServicesDialog::ShowWatching(bool on, const std::string& status) {
  watchBox_->SetValue(on);
  watchStatus_->SetLabel(Utf8(status));
  watchStatus_->Show(!status.empty());
  Layout();
  // A long status (an error's words) widens the dialog rather than being cut.
  const wxSize best = GetBestSize();
  wxSize size = GetSize();
  size.IncTo(best);
  if (size != GetSize()) SetSize(size);
}

wxCheckBox* ServicesDialog::CheckBox(const std::string& id) const {
  const auto found = boxes_.find(id);
  return found == boxes_.end() ? nullptr : found->second;
}

void ServicesDialog::Select(const std::string& id) {
  if (id == selected_ || !CheckBox(id)) return;
  if (wxCheckBox* old = CheckBox(selected_)) {
    old->SetBackgroundColour(wxNullColour);
    old->Refresh();
  }
  selected_ = id;
  CheckBox(id)->SetBackgroundColour(kSelectedRowColour);
  CheckBox(id)->Refresh();
  EnableOrderButtons();
}

void ServicesDialog::EnableOrderButtons() {
  const std::vector<std::string> ids = RowIds();
  const bool any = !selected_.empty() && !ids.empty();
  upButton_->Enable(any && ids.front() != selected_);
  downButton_->Enable(any && ids.back() != selected_);
}

std::vector<std::string> ServicesDialog::RowIds() const {
  std::vector<std::string> ids;
  for (const wxSizerItem* item : rows_->GetChildren())
    ids.push_back(item->GetWindow()->GetName().utf8_string());
  return ids;
}

void ServicesDialog::Arrange() {
  rows_->Clear(false);
  wxWindow* previous = nullptr;
  for (const std::size_t place : lineup_.ColumnPlaces()) {
    wxCheckBox* box = CheckBox(lineup_.All()[place].id);
    if (!box) continue;
    rows_->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    // Tab and the arrows go through the rows as they are shown.
    if (previous) box->MoveAfterInTabOrder(previous);
    previous = box;
  }
  list_->FitInside();
  list_->Layout();
  if (upButton_) EnableOrderButtons();
}

void ServicesDialog::MoveSelected(int step) {
  if (selected_.empty() || !actions_.move || !actions_.move(selected_, step)) return;
  Arrange();
  // The row moved keeps the keyboard, and stays in sight.
  wxCheckBox* box = CheckBox(selected_);
  box->SetFocus();
  int unitX = 0, unitY = 1;
  list_->GetScrollPixelsPerUnit(&unitX, &unitY);
  const wxRect row = box->GetRect();
  const wxSize visible = list_->GetClientSize();
  if (row.y < 0 || row.GetBottom() >= visible.y) {
    const int top = list_->CalcUnscrolledPosition(row.GetPosition()).y;
    list_->Scroll(-1,
                  std::max(0, top - (row.y < 0 ? 0 : visible.y - row.height)) / std::max(1, unitY));
  }
}

void ServicesDialog::RestoreOrder() {
  if (actions_.restoreOrder) actions_.restoreOrder();
  Arrange();
}

void ServicesDialog::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const bool up = key == WXK_UP || key == WXK_NUMPAD_UP;
  const bool down = key == WXK_DOWN || key == WXK_NUMPAD_DOWN;
  if (event.GetModifiers() == wxMOD_ALT && (up || down))
    MoveSelected(up ? -1 : 1);
  else
    event.Skip();
}

void ServicesDialog::KeepTyped() {
  // A field loses the keyboard while the windows are taken down too; the
  // window behind keeps what is left when it closes.
  if (IsBeingDeleted() || (GetParent() && GetParent()->IsBeingDeleted())) return;
  if (actions_.keepTyped) actions_.keepTyped();
}

void ServicesDialog::OnBlogEdited() {
  const std::string text = blogField_->GetValue().Strip(wxString::both).utf8_string();
  const bool taken = !actions_.setBlogAddress || actions_.setBlogAddress(text);
  blogHint_->SetLabel(taken ? wxString()
                            : Utf8("Нужен адрес http:// или https:// с именем сервера"));
  Layout();
}

void ServicesDialog::OnInstanceEdited() {
  const std::string text = instanceField_->GetValue().Strip(wxString::both).utf8_string();
  const bool taken = !actions_.setInstance || actions_.setInstance(text);
  instanceHint_->SetLabel(taken ? wxString()
                                : Utf8("Только имя сервера: буквы, цифры, точки, дефисы и порт"));
  Layout();
}

ServicesDialog::~ServicesDialog() {
  for (wxTextCtrl* field : {instanceField_, blogField_})
    field->Unbind(wxEVT_KILL_FOCUS, &ServicesDialog::OnFieldLeft, this);
  Unbind(wxEVT_SHOW, &ServicesDialog::OnShown, this);
}

void ServicesDialog::OnFieldLeft(wxFocusEvent& event) {
  event.Skip();
  KeepTyped();
}

void ServicesDialog::OnShown(wxShowEvent& event) {
  event.Skip();
  if (!event.IsShown()) KeepTyped();
}

}  // namespace quillbay
