// Where the Sources workspace is to start, as the shell keeps it: the record
// whose evidence was last asked for, and a source and citation to open (a
// footnote names its own citation, which need not be the record's first).
// Going to any workspace forgets the source and citation, so Sources opens
// on its own first record next time; the record stays until another one is
// shown.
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

export function useSourcesTarget() {
  const [target, setTarget] = useState<SourcesTarget>({ record: null, sourceId: null, citationId: null });
  const forgetOpened = useCallback(() => setTarget((kept) => ({ ...kept, sourceId: null, citationId: null })), []);
  const showEvidence = useCallback(
    (record: RecordRef, citation?: { id: number; sourceId: number | null }) => setTarget({ record, sourceId: citation?.sourceId ?? null, citationId: citation?.id ?? null }),
    [],
  );
  const openCitation = useCallback((citationId: number, sourceId: number | null) => setTarget((kept) => ({ ...kept, sourceId, citationId })), []);
  return useMemo(() => ({ target, forgetOpened, showEvidence, openCitation }), [target, forgetOpened, showEvidence, openCitation]);
}
