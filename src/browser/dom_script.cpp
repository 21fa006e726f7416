#include "browser/dom_script.h"

#include "common/json.h"

namespace quillbay {

// Members are looked up regardless of case, the way the chains name them
// ("getelementsbyname", "Click"). A step on a missing object is left to the
// engine, whose own error text ("null is not an object ...") is reported.
const char* const kDomChainScript = R"JS(
const steps = JSON.parse(request);
function keyOf(o, name) {
  if (o === null || o === undefined) return name;
  if (name in Object(o)) return name;
  const lower = name.toLowerCase();
  for (const k in o) if (k.toLowerCase() === lower) return k;
  throw new TypeError("Object doesn't support property or method '" + name + "'");
}
let obj = window;
for (const s of steps) {
  const key = keyOf(obj, s.m);
  if (s.k === "get") {
    const v = obj[key];
    obj = (typeof v === "function") ? v.call(obj) : v;
  } else if (s.k === "call") {
    if (typeof obj[key] !== "function")
      throw new TypeError("'" + s.m + "' is not a method");
    obj = obj[key].apply(obj, s.a);
  } else {
    obj[key] = s.a[0];
  }
}
return true;
)JS";

std::string DomChainJson(const std::vector<DomStep>& chain) {
  std::string json = "[";
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const auto& step = chain[i];
    if (i) json += ',';
    json += "{\"k\":";
    switch (step.kind) {
      case DomStep::Kind::kGet:
        json += "\"get\"";
        break;
      case DomStep::Kind::kCall:
        json += "\"call\"";
        break;
      case DomStep::Kind::kPut:
        json += "\"put\"";
        break;
    }
    json += ",\"m\":" + JsonString(step.member) + ",\"a\":[";
    for (std::size_t a = 0; a < step.args.size(); ++a) {
      if (a) json += ',';
      if (const auto* text = std::get_if<std::string>(&step.args[a]))
        json += JsonString(*text);
      else
        json += std::to_string(std::get<std::int32_t>(step.args[a]));
    }
    json += "]}";
  }
  return json + "]";
}

}  // namespace quillbay
