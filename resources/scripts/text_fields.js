/* exported textInputKinds, textFieldOf */
// The text fields of a page, as every page script counts them: an input of a
// text kind, a text area, or an editable region. The program puts this file
// before each page script's own text (see README.md here), so what it
// declares is in scope there.

// The kinds of input that take a typed line of text; any other kind (a
// number, a date, a check box...) is no text field.
const textInputKinds = ["text", "search", "url", "email", "tel"];

// The text field that `node` belongs to: itself when it is an input of a
// text kind or a text area, the outermost element of the editable region it
// lies in, or null.
function textFieldOf(node) {
  let element = node && node.nodeType === Node.ELEMENT_NODE ? node : node && node.parentElement;
  if (!element) return null;
  if (element.localName === "textarea") return element;
  if (element.localName === "input") return textInputKinds.includes(element.type) ? element : null;
  if (!element.isContentEditable) return null;
  while (element.parentElement && element.parentElement.isContentEditable) {
    element = element.parentElement;
  }
  return element;
}
