// Sort All Children By Birth: the children of every family put in order of
// birth as one undoable step. With the confirmation preference off the
// dialog does not ask: it sorts at once, or says nothing needs sorting.
import { useEffect, useRef } from "react";
import { sortChildrenApply, sortChildrenPreview } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { ToolButtons } from "./ToolButtons";
import { getPreference } from "../prefs/store";
import { PreviewRows } from "./PreviewRows";
import { countText } from "./toolTexts";
import type { ToolDialogProps } from "./toolProps";
import "./tools.css";

interface FamilyOrder {
  relationship_id: number;
  parents: string;
  before: string[];
  after: string[];
}

const IN_ORDER = "All children are already in birth order.";

export function SortChildrenDialog({ revision, onClose, onDone }: ToolDialogProps) {
  const asks = useRef(getPreference("warnings.sortChildren")).current;
  const preview = useCommandQuery<FamilyOrder[]>("sort_children_preview", {}, revision, asks);
  const action = useCommandAction();
  const families = preview.data;

  const sort = async () => {
    const sorted = await action.run(() => sortChildrenApply());
    if (sorted === undefined) return;
    onDone(`Sorted the children of ${countText(sorted, "family", "families")} by birth.`);
    onClose();
  };

  // Without the confirmation the dialog acts once it is shown; the latest
  // callbacks are read when the answer comes.
  const latest = useRef({ sort, onDone, onClose });
  latest.current = { sort, onDone, onClose };
  const { run } = action;
  useEffect(() => {
    if (asks) return;
    void run(() => sortChildrenPreview() as Promise<FamilyOrder[]>).then((found) => {
      if (found === undefined) return;
      if (found.length > 0) return latest.current.sort();
      latest.current.onDone(IN_ORDER);
      latest.current.onClose();
    });
  }, [asks, run]);

  const status =
    !asks || (families === null && preview.loading)
      ? "Checking families…"
      : families === null
        ? null
        : families.length === 0
          ? IN_ORDER
          : `${countText(families.length, "family", "families")} will be reordered. Children without a birth date stay in their current order, after the others.`;

  return (
    <Dialog title="Sort All Children By Birth" size="wide" onClose={onClose}>
      {status && (
        <p className="hint" role="status">
          {status}
        </p>
      )}
      {families && families.length > 0 && (
        <PreviewRows
          label="Families that change"
          header={["Parents", "Current order", "New order"]}
          items={families}
          cells={(family) => [family.parents || "(unknown parents)", family.before.join(", "), family.after.join(", ")]}
        />
      )}
      <ErrorBanner error={action.error ?? preview.error} onDismiss={action.clearError} />
      {asks ? (
        <ToolButtons label="Sort" disabled={!families || families.length === 0 || action.busy} onRun={() => void sort()} onClose={onClose} />
      ) : (
        <div className="dialog-actions">
          <button type="button" onClick={onClose}>
            Close
          </button>
        </div>
      )}
    </Dialog>
  );
}
