#include "app/program_identity_ui.h"

#include <atk/atk.h>
#include <glib.h>

#include "common/product.h"

namespace quillbay {

void NameProgramForDesktop() { g_set_prgname(kDesktopId); }

void NameApplicationForPeople() {
  // GLib warns when the name is given twice.
  static bool named = false;
  if (named) return;
  named = true;
  g_set_application_name(kProductName);
  // GTK 3 names its accessible application after the program name, the
  // desktop id here, whatever the application's name is: its class gets the
  // application's name to answer with instead. That object is GTK's one
  // accessible root, made here if no screen reader has asked yet.
  if (AtkObject* root = atk_get_root()) {
    ATK_OBJECT_GET_CLASS(root)->get_name = [](AtkObject*) -> const gchar* {
      return g_get_application_name();
    };
  }
}

}  // namespace quillbay
