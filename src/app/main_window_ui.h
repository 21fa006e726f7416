#pragma once
#include <wx/frame.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "adverts/advert_feed.h"
#include "browser/built_in_pages.h"
#include "browser/navigation_interception.h"
#include "browser/webkit_browser_host_ui.h"
#include "common/link_opener.h"
#include "profile/name_store.h"
#include "profile/post_draft_store.h"
#include "services/fill_command.h"
#include "services/post_round.h"

class wxPanel;
class wxTextCtrl;

namespace quillbay {

class DockSplitter;
class FlatButton;
class TextLabel;
class TForm2;

// What the main window works with from outside: the real program passes the
// settings file, libcurl and the desktop; tests pass temporary folders and
// local servers.
struct MainWindowServices {
  NameStore& nameStore;
  FeedTimeLimits feedLimits;
  std::string feedUrl;
  LinkOpener& opener;
  std::string programPath;
  std::string authorBlogAddress;
  // Where the four texts and the marks are kept; none: they are not kept.
  PostDraftStore* drafts = nullptr;
};

// A rectangle painted by the panel it lies on (no window of its own).
struct Shape {
  wxRect bounds;
  wxColour fill;
  bool rounded = false;
  bool visible = true;
};

// The main window. Its members carry the names the window was designed with;
// the handlers are thin and call the logic of the other parts.
class TForm1 : public wxFrame {
 public:
  explicit TForm1(MainWindowServices services);
  ~TForm1() override;

  // The name dialog, created by the program entry after this window.
  void SetNameDialog(TForm2* dialog) { Form2 = dialog; }

  // Start-up: runs before the window is first displayed.
  void FormShow();
  // Centres the window on the primary screen with its new size.
  void CentreOnPrimaryScreen();

  // Components.
  wxPanel* Panel2 = nullptr;   // top strip
  wxPanel* Panel3 = nullptr;   // client panel
  wxPanel* Panel4 = nullptr;
  wxPanel* Panel5 = nullptr;
  wxPanel* Panel6 = nullptr;
  wxPanel* Panel8 = nullptr;
  wxPanel* Panel9 = nullptr;   // service column
  wxPanel* Panel1 = nullptr;   // bottom panel
  wxPanel* Panel10 = nullptr;  // credit line
  DockSplitter* Splitter1 = nullptr;
  DockSplitter* Splitter2 = nullptr;
  std::unique_ptr<WebKitBrowserHost> wb;
  FlatButton *memori = nullptr, *moemesto = nullptr, *toodoo = nullptr, *myscoop = nullptr,
             *ruspace = nullptr, *yandex = nullptr, *bobrdobr = nullptr, *misterwong = nullptr,
             *webmarks = nullptr, *vaau = nullptr, *myelect = nullptr, *lopas = nullptr,
             *news2 = nullptr;
  TextLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
            *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr,
            *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr,
            *Label13 = nullptr, *advertlink = nullptr;
  Shape Shape1, Shape2;
  wxTextCtrl *url = nullptr, *nazv = nullptr, *op = nullptr, *tags = nullptr;
  FlatButton* add = nullptr;
  wxTimer Timer3;
  TForm2* Form2 = nullptr;

  // State shared with the other parts.
  std::string UserName;
  NavigationState Navigation;  // CurrentAddress, StartPageShown
  FillCommand Fill;
  PostRound Round;  // the marks of the services filled for the URL field's address

  AdvertFeed& Adverts() { return *adverts_; }
  BuiltInPages& Pages() { return *pages_; }
  FlatButton* ServiceButton(std::size_t index) const { return serviceButtons_[index]; }
  TextLabel* LabelByName(std::string_view name) const;
  wxWindow* InputBlockControl(std::string_view name) const;

  // Handlers, named after their component and event.
  void FormCreate();
  void FormClose(wxCloseEvent& event);
  void memoriClick();
  void moemestoClick();
  void toodooClick();
  void myscoopClick();
  void ruspaceClick();
  void yandexClick();
  void bobrdobrClick();
  void misterwongClick();
  void webmarksClick();
  void vaauClick();
  void myelectClick();
  void lopasClick();
  void news2Click();
  void addClick();
  void wbBeforeNavigate2(std::string& address, bool& cancel);
  void Label2Click();
  void Label3Click();
  void Label4Click();
  void Label5Click();
  void Label6Click();
  void Label7Click();
  void Label8Click();
  void LabelMouseMove(TextLabel* label);   // Label2MouseMove ... Label8MouseMove
  void LabelMouseLeave(TextLabel* label);  // Label2MouseLeave ... Label8MouseLeave
  void advertlinkClick();
  void advertlinkMouseMove();
  void advertlinkMouseLeave();
  void urlKeyDown(wxKeyEvent& event);
  void nazvKeyDown(wxKeyEvent& event);
  void opKeyDown(wxKeyEvent& event);
  void urlChange();
  void FormCharHook(wxKeyEvent& event);  // F3: the next service without a mark
  void wbLoadFinished();
  void Timer3Timer();

 private:
  class AdvertLabelOnWindow;
  struct LinkCommand;
  std::vector<LinkCommand> LinkCommands();

  void CreateTopStrip(wxWindow* parent);
  void CreateClientPanel(wxWindow* parent);
  void CreateServiceColumn();
  void CreateLabels();
  void CreateBottomPanel();
  void WireHandlers();
  void WireKeyboard();
  void ShowCommandMenu();
  void OpenService(const char* id);
  void ShowPage(std::string_view labelName);
  void ApplyHoverStyle(TextLabel* label, bool pointerOver);
  void MoveFocusOnEnter(wxKeyEvent& event, wxWindow* next);
  void PaintBottomPanel(wxPaintEvent& event);
  void LayOutDockedInBottomPanel();
  void OpenNextService();
  void ShowMarks();
  void RestorePost();
  void KeepPost();
  std::exception_ptr LoadAdvertsServingEvents();

  MainWindowServices services_;
  std::array<FlatButton*, 13> serviceButtons_{};
  std::unique_ptr<AdvertLabelOnWindow> advertLabel_;
  std::unique_ptr<AdvertFeed> adverts_;
  std::unique_ptr<BuiltInPages> pages_;
  bool closeAfterFill_ = false;  // the window was closed while a fill ran
};

}  // namespace quillbay
