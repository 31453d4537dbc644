// How the interface writes a number that counts something: with the digit
// grouping of the user's locale ("4,683 people"), so that long counts read
// at a glance and every screen writes them alike.

const grouped = new Intl.NumberFormat();

/** A count with its digit grouping: "4,683". */
export function formatCount(count: number): string {
  return grouped.format(count);
}

/** A count with the noun that agrees with it: "1 person", "4,683 people". */
export function countOf(count: number, one: string, many: string): string {
  return `${formatCount(count)} ${count === 1 ? one : many}`;
}
