// What the screen shows beside the tree view's chart (the family pane's
// couple cards, marriage and children, or the modern summary card), copied
// for the printed sheet: names that link to a person on the screen print as
// text, and the controls that only work on the screen are left out.

const SCREEN_ONLY = "button, input, select, textarea, menu, dialog, .no-print";

/** The HTML of printable copies of the elements, in order; empty without any. */
export function printableCopy(elements: readonly (Element | null)[]): string {
  return elements
    .filter((element): element is Element => element !== null)
    .map((element) => {
      const copy = element.cloneNode(true) as Element;
      // A link to a person prints as the name; a link that adds or edits is a control.
      for (const link of copy.querySelectorAll('button.person-link, button.link[title^="Go to "]')) {
        const text = copy.ownerDocument.createElement("span");
        text.className = link.className;
        text.textContent = link.textContent;
        link.replaceWith(text);
      }
      for (const control of copy.querySelectorAll(SCREEN_ONLY)) control.remove();
      copy.removeAttribute("id");
      return copy.outerHTML;
    })
    .join("");
}
