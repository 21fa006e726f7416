#include "app/quillbay_app_ui.h"

wxIMPLEMENT_APP(quillbay::QuillbayApp);
