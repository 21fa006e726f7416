#include "window/main_window_ui.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <utility>

#include "browser/start_page.h"
#include "common/embedded_resources.h"
#include "common/failure_report.h"
#include "common/start_trace.h"
#include "look/window_style_ui.h"
#include "page_reading/post_reading_ui.h"
#include "posting/journal_window_ui.h"
#include "profile/name_dialog_ui.h"
#include "services/bookmark_services.h"
#include "services/catalogue_writing.h"
#include "services/form_fill.h"
#include "services/share_texts.h"
#include "teaching/teach_bar_ui.h"
#include "teaching/teach_dialog_ui.h"
#include "teaching/teaching_session_ui.h"
#include "widgets/accessibility_ui.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/dock_splitter_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/guarded_ui.h"
#include "widgets/message_boxes_ui.h"
#include "widgets/text_label_ui.h"
#include "window/blog_watching_ui.h"
#include "window/due_sending_ui.h"
#include "window/keyboard_ui.h"
#include "window/services_dialog_ui.h"

// The main window's handlers: thin calls into the logic of the other parts.
namespace quillbay {
namespace {

// "16.12.2026 14:05", local time.
std::string PostedTime(std::int64_t secondsSince1970) {
  const auto at = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  localtime_r(&at, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
  return text;
}

}  // namespace

// ---- start-up ---------------------------------------------------------------

void MainWindow::StartUp(std::function<void()> ready) {
  if (profile_.Name().empty() && nameDialog_) nameDialog_->ShowModal();
  if (catalogueFailure_) {
    ShowNoticeBox(CatalogueFailureNotice(*catalogueFailure_));
    catalogueFailure_.reset();
  }
  const wxSize screen = wxGetDisplaySize();
  SetSize(layout::kWindowWidth, screen.y - layout::kVerticalMargin);
  SetDockedSize(ui_.bottomPanel, -1, layout::kBottomPanelHeight);
  ui_.greeting->SetCaption(Utf8("Заполните здесь данные, ") + wxString::FromUTF8(profile_.Name()));
  // The window comes up after the feed has answered (or run out of its time
  // limit); the event loop serves the window system meanwhile.
  adverts_->LoadAdvertFeed([this, ready = std::move(ready)](std::exception_ptr failure) {
    TraceStartPhase("feed-answered");
    if (failure) {
      // The rest of the start-up (the start page) is skipped; the window
      // still comes up.
      ReportFailure(failure);
    } else {
      // The logo is on show as soon as the window is, before the engine has
      // drawn the page.
      if (const auto logo = FindEmbeddedResource(kStartPageLogo))
        browser_->PaintPictureUntilNextPage(*logo, kStartPageLogoX, kStartPageLogoY);
      navigator_->OpenStartPage();
    }
    startedUp_ = true;
    if (ready) ready();
    dueSending_->Start();
  });
}

void MainWindow::CentreOnPrimaryScreen() {
  const wxSize screen = wxGetDisplaySize();
  const wxSize size = GetSize();
  Move(std::max(0, (screen.x - size.x) / 2), std::max(0, (screen.y - size.y) / 2));
}

void MainWindow::OnClose(wxCloseEvent& event) {
  if (PutOffCloseForSending(event)) return;
  KeepPost();
  KeepTypedChoices();
  // A fill or a feed request under way is abandoned with the window: their
  // answers find nobody, and nothing waits for them.
  introTimer_.Stop();
  keepPostTimer_.Stop();
  if (nameDialog_) nameDialog_->Destroy();
  nameDialog_ = nullptr;
  Destroy();
  if (wxTheApp) wxTheApp->ExitMainLoop();
}

void MainWindow::OnIntroTimer() {
  ui_.greeting->Hide();
  introTimer_.Stop();
  for (std::string_view name : layout::kInputBlock) {
    wxWindow* control = InputBlockControl(name);
    const wxPoint at = control->GetPosition();
    control->Move(at.x, at.y - layout::kIntroShift);
  }
}

// ---- services and filling -----------------------------------------------------

void MainWindow::OpenService(std::string_view serviceId) {
  const LineupEntry* entry = lineup_->Find(serviceId);
  if (!entry) return;
  ScrollToButton(ServiceButton(serviceId));
  round_.StopAwaiting();
  if (entry->bookmark) {
    // Its add page opened afresh: the service starts from its first step.
    fill_.RestartSteps(static_cast<std::size_t>(entry->bookmark - BookmarkServices().data()));
    OpenAddPage(*browser_, *entry->bookmark);
  } else {
    OpenCatalogueService(*entry->fromCatalogue);
  }
}

void MainWindow::OpenCatalogueService(const CatalogueService& service) {
  if (!service.IsShare()) {
    browser_->Navigate(service.addPage);
    return;
  }
  // Posted through a network's API: the button opens the published post.
  // With an account connected it opens the publishing window at the
  // network's row; otherwise the share page, as ever. A post with no link of
  // its own (a message in a private channel) opens the row, which says it
  // went and does not send it again.
  if (const auto posted = Published(service.id, CurrentTexts().url);
      posted && !posted->link.empty()) {
    browser_->Navigate(posted->link);
    return;
  }
  if (OpenPublishingAt(service)) return;
  OpenSharePage(service);
}

void MainWindow::OpenSharePage(const CatalogueService& service) {
  const auto index = round_.IndexOf(service.id);
  const auto address =
      ExpandShareAddress(AtShareServer(service), CurrentTexts(), choices_.shareServer);
  if (!address) {
    // The next-service key goes on past it until a server is given.
    if (index) round_.CannotOpen(*index);
    if (ShowOfferBox("Укажите свой сервер Mastodon в окне «сервисы» (F10).", "Указать сервер")) {
      ShowServicesDialog();
      servicesDialog_->InstanceField()->SetFocus();
    }
    return;
  }
  // A web page opens here, where the logins are kept; mail and other
  // hand-off addresses go to the desktop and never into the view. The
  // engine starts loading every web address it is given; the desktop may
  // have no program for a hand-off.
  if (IsWebAddress(*address)) {
    browser_->Navigate(*address);
  } else if (!HandOff(*address)) {
    if (index) round_.CannotOpen(*index);
    ShowNoticeBox("«" + service.name + "» не открыт: на компьютере нет программы для адресов «" +
                  address->substr(0, address->find(':') + 1) + "».");
    return;
  }
  // Opened with the current texts: that is all a share service takes.
  if (index) round_.Mark(*index);
  ShowMarks();
  KeepPost();
}

bool MainWindow::HandOff(const std::string& address) {
  try {
    return services_.opener.Open(address);
  } catch (...) {
    return false;
  }
}

PostTexts MainWindow::CurrentTexts() const {
  return {ui_.urlField->GetValue().utf8_string(), ui_.titleField->GetValue().utf8_string(),
          ui_.descriptionField->GetValue().utf8_string(), ui_.tagsField->GetValue().utf8_string()};
}

// ---- the services: catalogue, shown and hidden ----------------------------------

void MainWindow::LoadServices() {
  CatalogueReading reading = LoadServiceCatalogues(services_.servicesFile);
  for (const std::string& note : reading.notes) std::cerr << note << '\n';
  if (reading.failure)
    std::cerr << reading.failure->file << ':' << reading.failure->line << ':'
              << reading.failure->column << ": " << reading.failure->reason << '\n';
  catalogueFailure_ = reading.failure;
  lineup_ = std::make_unique<ServiceLineup>(std::move(reading.services));
  if (services_.serviceChoices) {
    ServiceChoicesStore::Loaded loaded = services_.serviceChoices->Load();
    for (const std::string& note : loaded.notes) std::cerr << note << '\n';
    choices_ = std::move(loaded.choices);
  }
  lineup_->SetHidden(choices_.hidden);
  lineup_->SetOrder(choices_.order);
  std::vector<RoundService> round;
  for (const LineupEntry& entry : lineup_->All()) {
    std::function<bool(std::string_view)> isPage;
    if (entry.bookmark)
      isPage = [service = entry.bookmark](std::string_view a) {
        return MatchesService(*service, a);
      };
    else
      isPage = [service = entry.fromCatalogue](std::string_view a) {
        return IsFormPage(*service, a);
      };
    round.push_back({entry.id, std::move(isPage)});
  }
  round_.SetServices(std::move(round));
}

std::vector<std::string> MainWindow::ColumnIds() const {
  std::vector<std::string> ids;
  for (const LineupEntry& entry : lineup_->All()) ids.push_back(entry.id);
  return ids;
}

void MainWindow::ShowServicesDialog() {
  if (!servicesDialog_) {
    ServicesDialogActions actions{
        [this](const std::string& id, bool shown) { SetServiceShown(id, shown); },
        [this](const std::string& instance) { return SetShareServer(instance); },
        [this] { OpenServicesFolder(); },
        [this](const std::string& id, int step) { return MoveService(id, step); },
        [this] { RestoreServiceOrder(); },
        [this] { ShowAccountsDialog(); },
        [this](const std::string& address) { return SetBlogAddress(address); },
        [this] { OnServicesFieldsLeft(); },
        [this](bool on) { SetWatching(on); }};
    servicesDialog_ =
        new ServicesDialog(this, *lineup_, choices_.shareServer, choices_.blogAddress, actions);
    ShowWatchingInDialog();
  }
  servicesDialog_->Show();
  servicesDialog_->Raise();
}

void MainWindow::SetServiceShown(const std::string& serviceId, bool shown) {
  if (!lineup_->Find(serviceId)) return;
  lineup_->SetShown(serviceId, shown);
  LayOutServiceColumn();
  KeepServiceChoices();
}

bool MainWindow::MoveService(const std::string& serviceId, int step) {
  if (!lineup_->Move(serviceId, step)) return false;
  LayOutServiceColumn();
  // The button moved stays in sight, so the move can be seen.
  ScrollToButton(ServiceButton(serviceId));
  KeepServiceChoices();
  return true;
}

void MainWindow::RestoreServiceOrder() {
  lineup_->ResetOrder();
  LayOutServiceColumn();
  KeepServiceChoices();
}

bool MainWindow::SetShareServer(const std::string& instance) {
  if (!instance.empty() && !IsHostName(instance)) return false;
  choices_.shareServer = instance;
  typedChoicesUnkept_ = true;
  // The services that waited for a server can be opened now.
  const auto& all = lineup_->All();
  for (std::size_t k = 0; k < all.size() && !instance.empty(); ++k)
    if (all[k].fromCatalogue && all[k].fromCatalogue->IsShare() &&
        !ExpandShareAddress(*all[k].fromCatalogue, {}, std::string_view()))
      round_.Openable(k);
  return true;
}

bool MainWindow::SetBlogAddress(const std::string& address) {
  if (!address.empty() && !IsBlogAddress(address)) return false;
  choices_.blogAddress = address;
  typedChoicesUnkept_ = true;
  postReading_->SetBlogAddress(address);
  blogWatching_->SetBlog(address);
  return true;
}

void MainWindow::KeepTypedChoices() {
  if (typedChoicesUnkept_) KeepServiceChoices();
}

void MainWindow::OnServicesFieldsLeft() {
  // The server given is asked for its limits once it is typed in full.
  if (typedChoicesUnkept_ && !choices_.shareServer.empty())
    for (const auto& network : networks_) network->ShareServerGiven(choices_.shareServer);
  KeepTypedChoices();
  // Asked once the typing is over, never in the middle of an address.
  Later([this] { OfferWatching(); });
}

CatalogueService MainWindow::AtShareServer(const CatalogueService& service) {
  CatalogueService shown = service;
  for (const auto& network : networks_) shown = network->AtShareServer(shown, choices_.shareServer);
  return shown;
}

void MainWindow::OpenServicesFolder() {
  if (services_.servicesFile.empty() || !services_.folderOpener) return;
  const std::filesystem::path folder = std::filesystem::path(services_.servicesFile).parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  services_.folderOpener(folder.string());
}

void MainWindow::KeepServiceChoices() {
  choices_.hidden = lineup_->Hidden();
  choices_.order = lineup_->Order();
  typedChoicesUnkept_ = false;
  if (services_.serviceChoices && !services_.serviceChoices->Save(choices_))
    std::cerr << services_.serviceChoices->SettingsFile()
              << ": the choice of services could not be saved\n";
}

void MainWindow::OnFillClicked() {
  // A press while a fill runs is passed over, as a second press of the
  // button during one always was.
  StartFill();
}

bool MainWindow::StartFill() {
  FillEnvironment env{
      *browser_,
      [this] { return navigator_->CurrentAddress(); },
      [this](InputField field) {
        wxTextCtrl* fields[] = {ui_.urlField, ui_.titleField, ui_.descriptionField, ui_.tagsField};
        return fields[static_cast<int>(field)]->GetValue().utf8_string();
      },
      [](const std::string& message) { ShowNoticeBox(message); },
      {},
      // The page answers within the engine's callback; a modal notice there
      // would run a loop inside it.
      [this](std::function<void()> task) { Later(std::move(task)); }};
  // The shown form services of the services catalogue, in column order.
  const auto& all = lineup_->All();
  for (const std::size_t place : lineup_->ColumnPlaces())
    if (all[place].fromCatalogue && !all[place].fromCatalogue->IsShare() &&
        lineup_->IsShown(all[place].id))
      env.forms.push_back({place, all[place].fromCatalogue});
  return fill_.Start(env, [this](const std::vector<std::size_t>& filled) { OnFillEnded(filled); });
}

void MainWindow::OnFillEnded(const std::vector<std::size_t>& filled) {
  for (const std::size_t service : filled) round_.Mark(service);
  ShowMarks();
  KeepPost();
  // What came while the fill ran, in the order it came.
  if (std::exchange(fillAfterLoad_, false)) Later([this] { StartFill(); });
  if (std::exchange(nextServiceAfterFill_, false)) Later([this] { OpenNextService(); });
}

void MainWindow::Later(std::function<void()> task) { CallAfter(Guarded(std::move(task))); }

// ---- teaching a service ----------------------------------------------------------

bool MainWindow::Teaching() const { return teaching_ && teaching_->Active(); }

void MainWindow::StartTeaching() {
  if (teaching_->Start()) {
    // Tab and Enter go to the page's fields from the start.
    browser_->Control()->SetFocus();
    return;
  }
  // No web page on show (the program's own pages): the bar asks for one.
  ui_.teachBar->AskForAddress();
}

void MainWindow::OpenTeachingPage() {
  const auto address = TeachingAddress(ui_.teachBar->AddressField()->GetValue().utf8_string());
  if (!address) {
    ui_.teachBar->AskForAddress(Utf8("Нужен адрес сайта: http или https."));
    return;
  }
  teachAfterLoad_ = true;
  HideTeachBar();
  browser_->Navigate(*address);
}

void MainWindow::SkipTaughtField() { teaching_->Skip(); }

void MainWindow::CancelTeaching() {
  teachAfterLoad_ = false;
  if (teaching_->Active()) {
    teaching_->Cancel();
    return;
  }
  HideTeachBar();
}

void MainWindow::HideTeachBar() {
  // A hidden control keeps no focus, and GTK gives it to nobody: the keys
  // of the window (F3, F4) would then reach nothing. The page the bar was
  // about takes it.
  wxWindow* focus = FindFocus();
  const bool inBar = focus && (focus == ui_.teachBar || ui_.teachBar->IsDescendant(focus));
  ui_.teachBar->Hide();
  ui_.clientPanel->Layout();
  if (inBar) browser_->Control()->SetFocus();
}

void MainWindow::OnTaught(const TeachingRound& round) {
  if (teachDialog_) teachDialog_->Destroy();
  // Ids of the file's entries the reader passed over are taken too.
  std::vector<std::string> taken = IdsInUserFile(services_.servicesFile);
  for (const LineupEntry& entry : lineup_->All()) taken.push_back(entry.id);
  teachDialog_ = new TeachDialog(
      this, round, NewServiceId(HostOf(round.PageAddress()), taken),
      [this](const CatalogueService& service) { return SaveTaughtService(service); },
      [](const CatalogueService& service) { return FormServiceEntryText(service); });
  teachDialog_->Show();
  teachDialog_->Raise();
}

bool MainWindow::SaveTaughtService(const CatalogueService& service) {
  if (services_.servicesFile.empty()) {
    ShowNoticeBox("Сервис не сохранён: у программы нет файла сервисов.");
    return false;
  }
  const CatalogueSave save = AddUserService(services_.servicesFile, service);
  if (!save.saved) {
    ShowNoticeBox("Сервис не сохранён: " + save.error);
    return false;
  }
  if (!save.backup.empty())
    ShowNoticeBox("Файл сервисов был повреждён; прежний файл сохранён как " + save.backup + ".");
  // The button comes at once, at the end of the column, and works as the
  // others do.
  const LineupEntry& entry = lineup_->Add(service);
  round_.AddService({entry.id, [service = entry.fromCatalogue](std::string_view a) {
                       return IsFormPage(*service, a);
                     }});
  FlatButton* button = CreateCatalogueServiceButton(*entry.fromCatalogue);
  WireColumnButton(button);
  WireCatalogueServiceKeys(ui_.catalogueServiceButtons.size() - 1);
  SetAccessibleName(button, Utf8(service.name));
  // An id hidden once, by a service of that id long gone, is shown again.
  if (!lineup_->IsShown(service.id)) SetServiceShown(service.id, true);
  // A blogger's order gets the service at its end, where its button is.
  if (!lineup_->Order().empty()) KeepServiceChoices();
  LayOutServiceColumn();
  ScrollToButton(button);
  // The dialog of shown services is made anew with the new one in it.
  if (servicesDialog_) {
    const bool shown = servicesDialog_->IsShown();
    servicesDialog_->Destroy();
    servicesDialog_ = nullptr;
    if (shown) ShowServicesDialog();
  }
  return true;
}

// ---- the round through the services ----------------------------------------------

void MainWindow::OnUrlEdited() {
  // A new round: every service starts from its first step again.
  if (round_.UrlEdited(ui_.urlField->GetValue().utf8_string())) fill_.RestartAllSteps();
  MarkPublished();
  ShowMarks();
}

void MainWindow::OnCharHook(wxKeyEvent& event) {
  const bool plain = event.GetModifiers() == wxMOD_NONE;
  if (event.GetKeyCode() == WXK_F3 && plain)
    OpenNextService();
  else if (event.GetKeyCode() == WXK_F4 && plain)
    StartTeaching();
  // Esc skips the field asked for wherever the focus is; in the page the
  // page's picking would take it, here it never gets there twice.
  else if (event.GetKeyCode() == WXK_ESCAPE && plain && Teaching())
    SkipTaughtField();
  else
    event.Skip();
}

void MainWindow::OpenNextService() {
  // The key waits for a running fill, whose service it would otherwise
  // open again or leave before the fill is done.
  if (fill_.Running()) {
    nextServiceAfterFill_ = true;
    return;
  }
  // Hidden services have no button, and the key passes them by; so it does
  // a service between its two steps: opening its first page again would
  // throw its first step away.
  PostRound::PassOver passOver;
  for (const LineupEntry& entry : lineup_->All()) {
    const bool betweenSteps =
        entry.bookmark &&
        fill_.BetweenSteps(static_cast<std::size_t>(entry.bookmark - BookmarkServices().data()));
    passOver.push_back(!lineup_->IsShown(entry.id) || betweenSteps);
  }
  const auto next = round_.OpenNext(passOver, lineup_->ColumnPlaces());
  if (!next) return;
  const LineupEntry& entry = lineup_->All()[*next];
  ScrollToButton(ServiceButton(entry.id));
  if (entry.bookmark) {
    OpenAddPage(*browser_, *entry.bookmark);
  } else if (entry.fromCatalogue->IsShare()) {
    // Nothing to fill: the page carries the texts.
    round_.StopAwaiting();
    OpenCatalogueService(*entry.fromCatalogue);
  } else {
    browser_->Navigate(entry.fromCatalogue->addPage);
  }
}

void MainWindow::OnPageLoaded() {
  teaching_->PageLoaded();
  if (teachAfterLoad_ && !browser_->IsLoading()) {
    teachAfterLoad_ = false;
    StartTeaching();
  }
  // A load that the key's own load cancelled finishes too, while the
  // service's page is still on its way.
  if (browser_->IsLoading()) return;
  if (!round_.FillDueAfterLoad(navigator_->CurrentAddress())) return;
  // A fill still running ends soon, as its page has gone; this one follows.
  if (!StartFill()) fillAfterLoad_ = true;
}

void MainWindow::ShowMarks() {
  // A post published through the API comes from the history of posts.
  for (std::size_t k = 0; k < round_.ServiceCount(); ++k) {
    const LineupEntry& entry = lineup_->All()[k];
    FlatButton* button = ServiceButton(entry.id);
    if (!button) continue;
    const auto published = Published(entry.id, round_.Url());
    const bool posted = published.has_value();
    const bool ticked = round_.IsMarked(k) || posted;
    // A share service's page only carries the texts: it was opened, and the
    // post is the blogger's to send. The others' fields were filled.
    const bool share = entry.fromCatalogue && entry.fromCatalogue->IsShare();
    std::string mark = posted ? "опубликовано" : share ? "открыто" : "заполнено";
    if (posted) mark += " " + PostedTime(published->time) + "\n" + published->link;
    const wxString plain = entry.bookmark ? keys::ServiceTooltip(static_cast<std::size_t>(
                                                entry.bookmark - BookmarkServices().data()))
                                          : keys::CatalogueServiceTooltip(Utf8(entry.name));
    const wxString tooltip = ticked ? plain + "\n" + Utf8(mark) : plain;
    if (button->IsTicked() == ticked && button->GetToolTipText() == tooltip) continue;
    button->SetTicked(ticked);
    button->SetToolTip(tooltip);
    // Unmarked, the description is the tooltip, as GTK gives it when none
    // was set (ATK takes no "unset").
    SetAccessibleDescription(button, ticked ? mark : plain.utf8_string());
  }
  ShowRoundServices();
}

void MainWindow::OnHistoryChanged() {
  MarkPublished();
  ShowMarks();
  KeepPost();
  if (journal_) journal_->HistoryChanged();
  if (dueSending_) dueSending_->ScheduleChanged();
}

void MainWindow::RestorePost() {
  if (!services_.drafts) return;
  PostDraftStore::Loaded loaded = services_.drafts->Load(ColumnIds());
  for (const std::string& note : loaded.notes) std::cerr << note << '\n';
  const PostDraft& draft = loaded.draft;
  // ChangeValue: restoring the texts is no edit of the URL.
  ui_.urlField->ChangeValue(wxString::FromUTF8(draft.url));
  ui_.titleField->ChangeValue(wxString::FromUTF8(draft.title));
  ui_.descriptionField->ChangeValue(wxString::FromUTF8(draft.description));
  ui_.tagsField->ChangeValue(wxString::FromUTF8(draft.tags));
  round_.Restore(ui_.urlField->GetValue().utf8_string(), draft.marked, draft.edited);
  round_.RestorePictures(draft.pictures);
  MarkPublished();
  ShowMarks();
}

void MainWindow::KeepPost() {
  if (!services_.drafts) return;
  const PostDraft draft{ui_.urlField->GetValue().utf8_string(),
                        ui_.titleField->GetValue().utf8_string(),
                        ui_.descriptionField->GetValue().utf8_string(),
                        ui_.tagsField->GetValue().utf8_string(),
                        round_.MarkedIds(),
                        round_.Edited(),
                        round_.Pictures()};
  if (!services_.drafts->Save(draft))
    std::cerr << services_.drafts->SettingsFile() << ": the post's texts could not be saved\n";
}

// ---- link labels ---------------------------------------------------------------

void MainWindow::FollowLink(TextLabel* link) {
  if (link == ui_.sponsorLink) {
    adverts_->OnLabelClicked();
  } else if (link == ui_.authorBlogLink) {
    // The blog opens in the desktop's browser; a failure shows nothing.
    try {
      services_.opener.Open(services_.authorBlogAddress);
    } catch (...) {
    }
  } else if (link == ui_.myNameLink) {
    if (nameDialog_) nameDialog_->ShowModal();
  } else {
    for (const auto& pageLink : layout::kPageLinks)
      if (link->GetName() == Utf8(pageLink.label)) navigator_->ShowPage(std::string(pageLink.page));
  }
}

void MainWindow::OnLinkHover(TextLabel* link, bool pointerOver) {
  for (const auto& hover : layout::kHoverStyles) {
    if (link->GetName() != Utf8(hover.name)) continue;
    // The same style every time; leaving sets fixed values, nothing is
    // restored from before the hover.
    const auto& style = pointerOver ? hover.move : hover.leave;
    if (style.colour) link->SetTextColour(ToColour(*style.colour));
    if (style.background) link->SetBackground(ToColour(*style.background));
    link->SetUnderlined(style.underline);
    if (style.highlightVisible && advertHighlight_.visible != *style.highlightVisible) {
      advertHighlight_.visible = *style.highlightVisible;
      ui_.bottomPanel->RefreshRect(advertHighlight_.bounds);
    }
  }
}

void MainWindow::OnSponsorLinkHover(bool pointerOver) {
  ui_.sponsorLink->SetUnderlined(!pointerOver);
}

// ---- Enter between the fields ------------------------------------------------------

void MainWindow::MoveFocusOnEnter(wxKeyEvent& event, wxWindow* next) {
  if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) next->SetFocus();
  // The key still reaches the field.
  event.Skip();
}

}  // namespace quillbay
