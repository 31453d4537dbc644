// Labels as the modern interface shows them: in sentence case, without a
// trailing colon. Words after the first that are a capital followed by
// lower-case letters are lower-cased; the product's name and words written
// otherwise (AKA, GEDCOM) stay as they are.
const PRODUCT_NAME = "Quorvel";

export function modernLabel(label: string): string {
  return label
    .replace(/:\s*$/, "")
    .split(" ")
    .map((word, index) => (index > 0 && word !== PRODUCT_NAME && /^[A-Z][a-z]*$/.test(word) ? word.toLowerCase() : word))
    .join(" ");
}
