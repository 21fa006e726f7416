#pragma once
#include <string>
#include <string_view>

// The scripts the program runs in pages (resources/scripts/*.js, compiled
// into the program file). Each is the body of a function of one argument,
// `request`, a JSON text: WebKit runs it as an async function in the
// program's own script world, so texts reach it as data and never as script
// source. What each script is asked and answers is written at the top of its
// file.
namespace quillbay {

// The function body of the page script `name` (its file name without
// ".js"): the shared module text_fields.js, then the script's own text, so
// the script sees what the module declares. Throws std::logic_error for a
// name that was not built in.
std::string PageScriptBody(std::string_view name);

}  // namespace quillbay
