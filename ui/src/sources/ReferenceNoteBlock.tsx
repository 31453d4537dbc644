// The chosen citation's reference note on the modern Sources page: the
// note as it is printed, whose wording it is, the generated wording when
// the user's own replaces it, and the short note.
import { generatedNote, type ListedCitation, type MasterSource } from "../citations/referenceNote";

export interface ReferenceNoteBlockProps {
  citation: ListedCitation;
  source: MasterSource | null;
  repositoryName: string | null;
}

export function ReferenceNoteBlock({ citation, source, repositoryName }: ReferenceNoteBlockProps) {
  const own = citation.reference_note?.trim() ?? "";
  const generated = generatedNote(citation, source, repositoryName);
  const note = own || generated;
  const short = citation.abbreviated?.trim() ?? "";
  return (
    <div className="citation-preview">
      <h3>
        {"Reference note "}
        <span className="hint">{`· ${own ? "your wording" : "generated from the source and citation"}`}</span>
      </h3>
      {note ? (
        <p>
          <sup>1</sup> {note}
        </p>
      ) : (
        <p className="hint">Add citation detail to build the reference note.</p>
      )}
      {generated && generated !== note && (
        <p className="citation-preview__other">
          <span className="citation-preview__label">Generated</span> {generated}
        </p>
      )}
      {short && (
        <p className="citation-preview__other">
          <span className="citation-preview__label">Short</span> {short}
        </p>
      )}
    </div>
  );
}
