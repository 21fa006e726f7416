#include "window/keyboard_ui.h"

#include <wx/defs.h>

#include "look/window_style_ui.h"
#include "look/window_tables.h"
#include "services/bookmark_services.h"

namespace quillbay::keys {

const std::array<int, 13> kServiceKeyCodes = {
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', WXK_BACK,
};

wxString ServiceKeyText(std::size_t index) {
  const int code = kServiceKeyCodes.at(index);
  return "Alt+" + (code == WXK_BACK ? wxString("Backspace") : wxString(wxUniChar(code)));
}

wxString ServiceTooltip(std::size_t index) {
  return Utf8(BookmarkServices().at(index).displayName) + " (" + ServiceKeyText(index) + ")\n" +
         Utf8(std::string(layout::kNextServiceKeyHint));
}

wxString CatalogueServiceTooltip(const wxString& name) {
  return name + "\n" + Utf8(std::string(layout::kNextServiceKeyHint));
}

namespace {

wxString TeachHint() {
  return Utf8("\nНовый сервис: откройте его страницу добавления и нажмите ") + kTeachKeyText +
         Utf8(" («научить»)");
}

}  // namespace

wxString ServicesDialogTooltip() {
  return Utf8("Показать или скрыть сервисы, сервер Mastodon, файл services.json (") + kMenuKeyText +
         ")" + TeachHint();
}

wxString FillTooltip() {
  return Utf8("Заполнить поля на странице сервиса (") + kFillKeyText + ")" + TeachHint();
}

wxString PublishingTooltip() {
  return Utf8(
             "Посты в Bluesky, Mastodon, Telegram и ВКонтакте: каждый в своей строке, все сразу "
             "(") +
         kPublishingKeyText + ")";
}

wxString LinkTooltip() { return Utf8("Все ссылки и команды: ") + kMenuKeyText; }

}  // namespace quillbay::keys
