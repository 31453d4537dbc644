// The media of a citation on the Sources page: the citation's own, with
// the form that links a file to it, and beneath it, when there are any,
// the media of its source, which every citation of that source shares.
import { MediaPanel } from "../panels/MediaPanel";
import type { MasterSource } from "../citations/referenceNote";

export interface CitationMediaProps {
  citationId: number;
  source: MasterSource | null;
  revision: number;
  onChanged: () => void;
}

export function CitationMedia({ citationId, source, revision, onChanged }: CitationMediaProps) {
  return (
    <div className="sources-media">
      <MediaPanel target={{ kind: "citation", id: citationId }} title="Source media" noun="this source citation" revision={revision} onChanged={onChanged} />
      {source && (
        <MediaPanel compact target={{ kind: "master_source", id: source.id }} title={`Media on ${source.title}`} noun="this source" revision={revision} onChanged={onChanged} />
      )}
    </div>
  );
}
