// The Copy and Paste buttons of a citation list. Copy fills the window's
// citation clipboard; Paste makes a new citation from it on the panel's
// record (or unlinked, without one) and hands its id to the opener.
import { copyCitationData, pasteCitation, treeInfo, type LinkTarget } from "../api/commands";
import type { ActionState } from "../api/hooks";
import { useIsModernInterface } from "../kit/interface";
import { copyCitation, pasteCopiedCitation, useCopiedCitation, type ClipboardBackend } from "./citationClipboard";

const BACKEND: ClipboardBackend = { copyCitationData, treeInfo, pasteCitation };

export interface CitationCopyPasteProps {
  /** The citation Copy takes, with the certainty of its link here. */
  selected: { id: number; certainty?: number | null } | null;
  target: LinkTarget | null;
  action: ActionState;
  onPasted: (id: number) => void;
}

export function CitationCopyPaste({ selected, target, action, onPasted }: CitationCopyPasteProps) {
  const modern = useIsModernInterface();
  const copied = useCopiedCitation();
  const copy = () => {
    if (selected) void action.run(() => copyCitation(BACKEND, selected.id, selected.certainty));
  };
  const paste = async () => {
    const id = await action.run(() => pasteCopiedCitation(BACKEND, target));
    if (id !== undefined) onPasted(id);
  };
  return (
    <>
      <button
        type="button"
        aria-label={modern ? "Copy citation" : undefined}
        title={modern ? "Copy the selected citation" : undefined}
        disabled={!selected || action.busy}
        onClick={copy}
      >
        {modern ? "Copy" : "Copy Citation"}
      </button>
      <button
        type="button"
        aria-label={modern ? "Paste citation" : undefined}
        title={modern ? "Paste the copied citation" : undefined}
        disabled={!copied || action.busy}
        onClick={() => void paste()}
      >
        {modern ? "Paste" : "Paste Citation"}
      </button>
    </>
  );
}
