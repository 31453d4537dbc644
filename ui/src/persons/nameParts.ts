// The name parts of persons as `name_index_parts` answers them, for the
// screens that label persons or draw their initials: which word of a name
// is the surname, a suffix or a title only the parts say.
import { useEffect, useMemo, useState } from "react";
import { invoke } from "../api/bridge";
import type { NameIndexParts } from "./indexLabels";

/** `name_index_parts` answers for the first this many ids of a call only. */
const NAME_PARTS_LIMIT = 5000;

/** The name parts of `ids`, asked in calls the back end answers whole; a failed call leaves its persons without parts. */
export async function namePartsOf(ids: readonly number[]): Promise<NameIndexParts[]> {
  const calls: Promise<NameIndexParts[]>[] = [];
  for (let at = 0; at < ids.length; at += NAME_PARTS_LIMIT)
    calls.push(invoke("name_index_parts", { ids: ids.slice(at, at + NAME_PARTS_LIMIT) }).then((answer) => answer as NameIndexParts[], () => []));
  return (await Promise.all(calls)).flat();
}

/** The name parts of the persons shown, by person id, read again with the revision; empty until they arrive. */
export function useNameParts(personIds: readonly number[], revision: number): ReadonlyMap<number, NameIndexParts> {
  const idsText = useMemo(() => [...new Set(personIds)].sort((a, b) => a - b).join(","), [personIds]);
  const [parts, setParts] = useState<ReadonlyMap<number, NameIndexParts>>(() => new Map());
  useEffect(() => {
    if (idsText === "") return;
    let current = true;
    void namePartsOf(idsText.split(",").map(Number)).then((answer) => {
      if (current) setParts(new Map(answer.map((entry) => [entry.id, entry])));
    });
    return () => {
      current = false;
    };
  }, [idsText, revision]);
  return parts;
}
