// Text set in capitals for print. Greek drops the tonos (and keeps the
// dialytika) when a word is written in capitals, as Greek typesetting does;
// the script's own case mapping keeps the accent.
const GREEK_TONOS = /(\p{Script=Greek}\p{M}*?)\u0301/gu;

export function inCapitals(text: string): string {
  return text.toUpperCase().normalize("NFD").replace(GREEK_TONOS, "$1").normalize("NFC");
}
