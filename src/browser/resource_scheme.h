#pragma once

typedef struct _WebKitWebContext WebKitWebContext;

namespace quillbay {

// Serves "res://<program path>/<name>" from the resources compiled into the
// program: the name is the last segment of the address, matched regardless of
// case. Nothing is read from the file system. Called once per context.
void RegisterResourceScheme(WebKitWebContext* context);

}  // namespace quillbay
