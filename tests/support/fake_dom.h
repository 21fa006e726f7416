#pragma once
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_host.h"

namespace quillbay::test {

// A small in-memory page behind the browser host's interface: elements by id
// with a value and a style.display, and a number of elements named "Submit".
// It interprets the DOM chains the way the engine does (member names
// regardless of case) and logs every action that reached an element.
class FakeDom : public BrowserHost {
 public:
  struct Element {
    std::string value;
    std::string display;
  };

  std::map<std::string, Element> elements;
  int submitCount = 0;
  std::vector<std::string> log;  // "value <id>=<text>", "click <i>", "display <id>=<v>"
  std::vector<std::string> navigations;
  std::function<void(int)> onClick;  // e.g. a submit that loads the next page

  void AddElements(std::initializer_list<const char*> ids) {
    for (const char* id : ids) elements[id];
  }

  void Navigate(const std::string& address) override { navigations.push_back(address); }
  void WriteDocument(const std::string& html) override { written.push_back(html); }
  void SetBeforeNavigate(BeforeNavigateHandler handler) override {
    beforeNavigate = std::move(handler);
  }
  BeforeNavigateHandler beforeNavigate;
  std::vector<std::string> written;

  void InvokeDom(const std::vector<DomStep>& chain) override {
    // Objects of the fake: the browser, the document, an element, its style,
    // the "Submit" collection, a submit element.
    enum class Obj { kBrowser, kDocument, kElement, kStyle, kCollection, kSubmit, kNull };
    Obj obj = Obj::kBrowser;
    std::string id;
    int index = -1;
    for (const auto& step : chain) {
      if (obj == Obj::kNull) throw DomError("TypeError: null is not an object");
      const std::string m = Lower(step.member);
      if (obj == Obj::kBrowser && m == "document") {
        obj = Obj::kDocument;
      } else if (obj == Obj::kDocument && m == "getelementbyid") {
        id = std::get<std::string>(step.args.at(0));
        obj = elements.count(id) ? Obj::kElement : Obj::kNull;
      } else if (obj == Obj::kDocument && m == "getelementsbyname") {
        obj = std::get<std::string>(step.args.at(0)) == "Submit" ? Obj::kCollection : Obj::kNull;
      } else if (obj == Obj::kCollection && m == "item") {
        index = std::get<std::int32_t>(step.args.at(0));
        obj = index >= 0 && index < submitCount ? Obj::kSubmit : Obj::kNull;
      } else if (obj == Obj::kSubmit && m == "click") {
        log.push_back("click " + std::to_string(index));
        if (onClick) onClick(index);
      } else if (obj == Obj::kElement && m == "value" && step.kind == DomStep::Kind::kPut) {
        const auto& text = std::get<std::string>(step.args.at(0));
        elements[id].value = text;
        log.push_back("value " + id + "=" + text);
      } else if (obj == Obj::kElement && m == "style") {
        obj = Obj::kStyle;
      } else if (obj == Obj::kStyle && m == "display" && step.kind == DomStep::Kind::kPut) {
        const auto& text = std::get<std::string>(step.args.at(0));
        elements[id].display = text;
        log.push_back("display " + id + "=" + text);
      } else {
        throw DomError("Object doesn't support property or method '" + step.member + "'");
      }
    }
  }

 private:
  static std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  }
};

}  // namespace quillbay::test
