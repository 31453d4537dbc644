// Where the Sources workspace is to start, as the shell keeps it: the record
// whose evidence was last asked for, and a source and citation to open (a
// footnote names its own citation, which need not be the record's first).
// Going to any workspace forgets the source and citation, so Sources opens
// on its own first record next time; the record stays until another one is
// shown, or until another tree is opened, whose ids mean other records.
import { useCallback, useMemo, useState } from "react";

export interface RecordRef {
  kind: string;
  id: number;
}

export interface SourcesTarget {
  record: RecordRef | null;
  sourceId: number | null;
  citationId: number | null;
}

const NO_TARGET: SourcesTarget = { record: null, sourceId: null, citationId: null };

/** `epoch` counts the tree switches of the window. */
export function useSourcesTarget(epoch: number) {
  const [kept, setKept] = useState({ epoch, target: NO_TARGET });
  const target = kept.epoch === epoch ? kept.target : NO_TARGET;
  const update = useCallback(
    (change: (current: SourcesTarget) => SourcesTarget) => setKept((previous) => ({ epoch, target: change(previous.epoch === epoch ? previous.target : NO_TARGET) })),
    [epoch],
  );
  const forgetOpened = useCallback(() => update((current) => ({ ...current, sourceId: null, citationId: null })), [update]);
  const showEvidence = useCallback(
    (record: RecordRef, citation?: { id: number; sourceId: number | null }) => update(() => ({ record, sourceId: citation?.sourceId ?? null, citationId: citation?.id ?? null })),
    [update],
  );
  const openCitation = useCallback((citationId: number | null, sourceId: number | null) => update((current) => ({ ...current, sourceId, citationId })), [update]);
  return useMemo(() => ({ target, forgetOpened, showEvidence, openCitation }), [target, forgetOpened, showEvidence, openCitation]);
}
