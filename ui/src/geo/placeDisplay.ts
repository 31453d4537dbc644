// A place as person screens show it: its parts without the empty ones (an
// imported ", , Tūnis" reads "Tūnis"), and without the last part when that
// part is the tree's home country and more parts remain.
export function placeForDisplay(place: string | null | undefined, homeCountry: string | null | undefined): string {
  const parts = (place ?? "")
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");
  const home = (homeCountry ?? "").trim().toLowerCase();
  if (home && parts.length > 1 && parts[parts.length - 1]!.toLowerCase() === home) parts.pop();
  return parts.join(", ");
}
