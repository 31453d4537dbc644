// The page rule a printed preview needs (paper size and orientation, no
// sheet margin of the browser's own), put into force while the preview is
// shown. A constructed style sheet, since the content-security policy
// refuses style elements written into the page: such a rule would be
// dropped and the browser's default portrait letter sheet used.
import { useEffect } from "react";

/** The rule for letter paper in an orientation; the document's pages carry their own margins. */
export const letterPageRule = (orientation: "portrait" | "landscape") => `@page { size: letter ${orientation}; margin: 0; }`;

/** The rule for pages of a size in points. */
export const pointPageRule = (width: number, height: number) => `@page { size: ${width}pt ${height}pt; margin: 0; }`;

/** Adopts `rule` as a style sheet of the document; the answer takes it away again. */
export function adoptPageRule(rule: string): () => void {
  if (typeof CSSStyleSheet === "undefined" || !("adoptedStyleSheets" in document)) return () => {};
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(rule);
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  return () => {
    document.adoptedStyleSheets = document.adoptedStyleSheets.filter((each) => each !== sheet);
  };
}

export function usePageRule(rule: string) {
  useEffect(() => adoptPageRule(rule), [rule]);
}
