// How the selected person is related to the home person, for the summary
// card: "Grandson of Ada Smith". Asked a moment after the selection settles,
// so that running through the index sends no burst of questions.
import { useEffect, useState } from "react";
import { invoke } from "../api/bridge";
import type { PersonSummary } from "./personTypes";

const SETTLE_MS = 250;

interface RelationshipAnswer {
  first: PersonSummary;
  relationships: { term: string }[];
}

function relationText(answer: RelationshipAnswer): string | null {
  const term = answer.relationships[0]?.term?.trim();
  if (!term) return null;
  return `${term[0]!.toUpperCase()}${term.slice(1)} of ${answer.first.display_name || "the home person"}`;
}

export function useHomeRelation(personId: number | null, homeId: number | null, revision: number): string | null {
  const [relation, setRelation] = useState<{ key: string; text: string | null } | null>(null);
  const key = `${personId}|${homeId}|${revision}`;
  useEffect(() => {
    if (personId === null || homeId === null || personId === homeId) return;
    let current = true;
    const timer = setTimeout(() => {
      invoke("tools_relationship", { first: homeId, second: personId }).then(
        (answer) => current && setRelation({ key, text: relationText(answer as RelationshipAnswer) }),
        () => current && setRelation({ key, text: null }),
      );
    }, SETTLE_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [key, personId, homeId]);
  return relation?.key === key ? relation.text : null;
}
