#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "browser/browser_host.h"

namespace quillbay {

// Splits a template into lines (CR LF, lone CR or lone LF; a NUL ends it) and
// joins them again, each followed by CR LF.
std::string JoinTemplateLines(std::string_view text);

// The address prefix of the program's own resources: "res://" + the program
// file's full path + "/". Characters that would end or change the address or
// an HTML attribute (blanks, quotes, "#", "?", "%", "&", "<", ">"...) are
// percent-encoded.
std::string ResourceAddressPrefix(std::string_view programPath);

// Personalises a template: the name token "<OrbUser>" becomes the user's name
// (HTML-escaped), a double quote followed by "im" becomes a double quote and
// the resource address of the image, and "P1" becomes the resource address of
// the start page. Matching ignores case. Only the template's own text is
// rewritten: what one replacement inserts is never changed by another.
std::string PreparePageHtml(std::string_view text, std::string_view userName,
                            std::string_view programPath);

// Loads a template from the program's resources, prepares it and writes it
// into the browser. Throws AppError "Resource <name> not found" before
// anything is written when there is no such page.
class BuiltInPages {
 public:
  BuiltInPages(BrowserHost& browser, std::function<std::string()> userName,
               std::string programPath);

  void ShowBuiltInPage(const std::string& name);

 private:
  // The prepared page text, as ShowBuiltInPage writes it (UTF-8).
  std::string PreparedPage(const std::string& name) const;

  BrowserHost& browser_;
  std::function<std::string()> userName_;
  std::string programPath_;
};

}  // namespace quillbay
