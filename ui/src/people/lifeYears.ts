// The years of stored date texts as the people screens show them. A small
// stand-in for the shared date display until the form-control kit carries
// `yearOf` and `lifeSpan`; the rules are the same.

/** The first run of three or four digits not followed by another digit, from 1 to 9999. */
export function yearOf(text: string | null | undefined): number | undefined {
  const match = /(\d{3,4})(?!\d)/.exec(text ?? "");
  if (match === null) return undefined;
  const year = Number(match[1]);
  return year >= 1 && year <= 9999 ? year : undefined;
}

/** For example "1870 – 1932" or "1870 – "; "" when neither date has a year. */
export function lifeSpan(birth: string | null | undefined, death: string | null | undefined): string {
  const born = yearOf(birth);
  const died = yearOf(death);
  if (born === undefined && died === undefined) return "";
  return `${born ?? ""} – ${died ?? ""}`;
}
