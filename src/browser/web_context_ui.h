#pragma once

typedef struct _WebKitWebContext WebKitWebContext;

namespace quillbay {

// The one engine context of the program, made at first use: it keeps
// persistent cookies, the other website data and the HTTP cache in the
// user's folders (see website_data.h), so logins last from one start to the
// next. When the cookie store cannot be used, cookies are kept in memory
// and one line on standard error says so.
WebKitWebContext* ProgramWebContext();

// Lets the context go once no view uses it any more: the engine then closes
// its stores and ends its processes. The next use makes a new context.
void CloseProgramWebContext();

}  // namespace quillbay
