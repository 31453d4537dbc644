// A place as person screens show it: trimmed, and without the last part
// when that part is the tree's home country (and more parts remain).
export function placeForDisplay(place: string | null | undefined, homeCountry: string | null | undefined): string {
  const text = (place ?? "").trim();
  const home = (homeCountry ?? "").trim().toLowerCase();
  if (!home) return text;
  const parts = text.split(",").map((part) => part.trim());
  if (parts.length > 1 && parts[parts.length - 1]!.toLowerCase() === home) return parts.slice(0, -1).join(", ");
  return text;
}
