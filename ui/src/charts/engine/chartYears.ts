// The life years printed in a chart box, read from the stored birth and
// death date texts: ranges and periods keep both of their years.

import { yearOf, yearText } from "../../kit/dates";

const RANGE = /^(?:(?:ABT|EST|CAL)\s+)?BET\s+(.+?)\s+AND\s+(.+)$/i;
const PERIOD = /^FROM\s+(.+?)\s+TO\s+(.+)$/i;

function yearsOfDate(text: string): string {
  const trimmed = text.trim();
  const range = RANGE.exec(trimmed);
  if (range) {
    const [from, to] = [yearOf(range[1]), yearOf(range[2])];
    if (from !== undefined && to !== undefined) return `Bet. ${yearText(from)}-${yearText(to)}`;
  }
  const period = PERIOD.exec(trimmed);
  if (period) {
    const [from, to] = [yearOf(period[1]), yearOf(period[2])];
    if (from !== undefined && to !== undefined) return `${yearText(from)}-${yearText(to)}`;
  }
  const year = yearOf(trimmed);
  return year === undefined ? "" : yearText(year);
}

/** "1901 - 1950", "1901 -", "- 1950", or "" when neither date gives a year. */
export function chartYears(birth: string, death: string): string {
  const [born, died] = [yearsOfDate(birth), yearsOfDate(death)];
  if (born === "" && died === "") return "";
  return `${born} - ${died}`.trim();
}
