// Gathering items under keys. Each item is appended to its key's list in
// place: copying the list for every item made a report of a hundred
// thousand persons in one group take minutes.
export function addToGroup<K, V>(groups: Map<K, V[]>, key: K, ...items: V[]): void {
  const members = groups.get(key);
  if (members) members.push(...items);
  else groups.set(key, items);
}
