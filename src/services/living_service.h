#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A service beyond the thirteen, as the services catalogue (shipped with the
// program or the user's services.json) describes it.
namespace quillbay {

// How a form service wants the tags text.
enum class TagStyle {
  kAsTyped,   // unchanged
  kCommas,    // "a, b, c"
  kWords,     // every word separated by a blank
  kJoined,    // tags separated by blanks, the words of a tag joined by "_"
  kHashtags,  // "#a #b"
};

// CSS selectors of a form's fields, one per text; empty: the form has none.
struct FormSelectors {
  std::string url, title, description, tags;
};

struct LivingService {
  std::string id;                   // also the window name of its button
  std::string name;                 // as its button shows it
  std::uint32_t colour = 0x257AAD;  // 0xRRGGBB of its button's square and name

  // A share service takes the post through the address of its share page:
  // this template, with placeholders such as {url} (see share_address.h).
  // Empty for a form service.
  std::string address;
  std::string text;                // what {text} is made of
  bool htmlText = false;           // the texts inside {text} are HTML-escaped
  std::string counted = "{text}";  // what the limit counts
  std::size_t limit = 0;           // in characters; 0: none
  std::size_t addressLength = 0;   // what an address counts towards the limit; 0: its length

  // A form service is filled on its add page, recognised by the address
  // prefix, through a CSS selector per text.
  std::string addPage;
  std::string recognise;
  FormSelectors selectors;
  TagStyle tagStyle = TagStyle::kAsTyped;

  bool IsShare() const { return !address.empty(); }
};

}  // namespace quillbay
