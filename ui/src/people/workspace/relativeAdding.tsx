// Adding a relative from an empty slot of the tree: the slot names the role
// and the person it belongs to. When that person is not the selected one,
// the workspace selects them, and the dialog adds to them once their detail
// is shown, so it always edits the person it names. The dialog itself opens
// at once: the name typed right after the slot's press lands in its field,
// not in the tree.
import { useEffect, useState } from "react";
import { AddRelativeDialog } from "../../editors/relatives/AddRelativeDialog";
import { shownAfterAdding, type RelativeRole } from "../../editors/relatives/attachRequest";
import type { EditedPerson } from "../../editors/person/editedPerson";
import type { WorkspaceDetail } from "./personDetail";

export interface PendingAdd {
  role: RelativeRole;
  forId: number;
}

/** The tree view's slot hooks, or none at all for a tree that cannot be edited. */
interface SlotHooks {
  onAddParent?: (role: "father" | "mother", forId: number) => void;
  onAddChild?: (forId: number) => void;
  onAddSpouse?: (forId: number) => void;
}

export function useRelativeAdding(options: {
  selectedId: number | null;
  detail: WorkspaceDetail | null;
  /** Why the selected person's detail could not be read, if it could not. */
  detailError: string | null;
  readOnly: boolean;
  onSelect: (id: number) => void;
  onChanged: () => void;
}) {
  const { selectedId, onSelect } = options;
  const [pending, setPending] = useState<PendingAdd | null>(null);

  // Selecting someone else than the pending person drops the pending add.
  useEffect(() => {
    setPending((current) => (current && selectedId !== null && selectedId !== current.forId ? null : current));
  }, [selectedId]);

  const ask = (role: RelativeRole, forId: number) => {
    setPending({ role, forId });
    if (forId !== selectedId) onSelect(forId);
  };
  const hooks: SlotHooks = options.readOnly
    ? {}
    : {
        onAddParent: (role, forId) => ask(role, forId),
        onAddChild: (forId) => ask("child", forId),
        onAddSpouse: (forId) => ask("spouse", forId),
      };

  const person = pending && options.detail?.id === pending.forId ? (options.detail as unknown as EditedPerson) : null;
  const dialog = pending && (
    <AddRelativeDialog
      key={`${pending.role}-${pending.forId}`}
      role={pending.role}
      person={person}
      personComing={person === null}
      personError={person === null && selectedId === pending.forId ? options.detailError : null}
      onClose={() => setPending(null)}
      onCreated={(id) => {
        setPending(null);
        options.onChanged();
        const shownNext = shownAfterAdding(pending.role, pending.forId, id);
        if (shownNext !== selectedId) onSelect(shownNext);
      }}
    />
  );
  return { hooks, dialog, ask };
}
