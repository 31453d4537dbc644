// Numbers as report words: ordinals ("21st"), generation headings
// ("Twenty-first Generation") and the names of ancestor generations
// ("Great-grandparents", "2nd great-grandparents").

/** n with "st", "nd", "rd" or "th" (11 to 13 take "th"). */
export function ordinal(n: number): string {
  const lastTwo = n % 100;
  if (lastTwo >= 11 && lastTwo <= 13) return `${n}th`;
  const suffix = ["th", "st", "nd", "rd"][n % 10] ?? "th";
  return `${n}${suffix}`;
}

const UNIT_WORDS = [
  "First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth", "Ninth", "Tenth",
  "Eleventh", "Twelfth", "Thirteenth", "Fourteenth", "Fifteenth", "Sixteenth", "Seventeenth", "Eighteenth", "Nineteenth",
];
const TENS_STEMS = ["Twent", "Thirt", "Fort", "Fift", "Sixt", "Sevent", "Eight", "Ninet"];

/** "First Generation", "Twentieth Generation", "Twenty-first Generation", "120th Generation". */
export function generationWords(n: number): string {
  let word: string;
  if (n >= 1 && n <= 19) word = UNIT_WORDS[n - 1]!;
  else if (n >= 20 && n <= 99) {
    const stem = TENS_STEMS[Math.floor(n / 10) - 2]!;
    word = n % 10 === 0 ? `${stem}ieth` : `${stem}y-${UNIT_WORDS[(n % 10) - 1]!.toLowerCase()}`;
  } else word = `${n}th`;
  return `${word} Generation`;
}

/** The ancestors of generation n seen from generation 1: "Parents", "Grandparents", … */
export function ancestorGenerationName(n: number): string {
  if (n === 2) return "Parents";
  if (n === 3) return "Grandparents";
  if (n === 4) return "Great-grandparents";
  return n >= 5 ? `${ordinal(n - 3)} great-grandparents` : "";
}
