#pragma once
#include <string>

namespace quillbay {

// Where the browser keeps what websites store, per user: persistent cookies
// and the other website data (local storage, IndexedDB) under
// $XDG_DATA_HOME/Quillbay, the HTTP cache under $XDG_CACHE_HOME/Quillbay.
struct WebsiteDataPlaces {
  std::string dataFolder;   // empty when it could not be made
  std::string cacheFolder;  // empty when it could not be made
  // The SQLite cookie store; empty when it cannot be used, and the cookies
  // are then kept in memory for this run only.
  std::string cookieFile;
  // Why the cookie store is not used, as one line for the user; empty when it is.
  std::string problem;
};

// Finds the folders from the environment (the XDG base directory rules, an
// absolute path or the default below $HOME), creates missing ones with mode
// 0700, and checks that an existing cookie store is an SQLite file. Nothing
// already there is changed.
WebsiteDataPlaces PrepareWebsiteDataPlaces();

}  // namespace quillbay
