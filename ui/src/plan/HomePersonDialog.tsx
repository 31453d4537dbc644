// The Home Person dialog: pick the person the tree opens on and that the
// Plan page links to; saved with the tree.
import { uiSettingSet } from "../api/commands";
import { useState, type ReactNode } from "react";
import { useCommandAction } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { RecordChooser } from "../tasks/RecordChooser";
import type { RecordRef } from "../records/taskView";

interface HomePersonDialogProps {
  homeId: number | null;
  onClose: () => void;
  onSaved: () => void;
}

function HomePersonDialog({ homeId, onClose, onSaved }: HomePersonDialogProps) {
  const [chosen, setChosen] = useState<RecordRef | null>(homeId === null ? null : { kind: "person", id: homeId });
  const action = useCommandAction(onSaved);
  return (
    <Dialog title="Home Person" onClose={onClose}>
      <fieldset className="home-person">
        <legend>Home person</legend>
        <RecordChooser kind="person" person={null} value={chosen} onChange={setChosen} />
      </fieldset>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button
          type="button"
          className="primary"
          disabled={!chosen || action.busy}
          onClick={() => chosen && void action.run(() => uiSettingSet({ name: "home_person", value: String(chosen.id) }))}
        >
          OK
        </button>
      </div>
    </Dialog>
  );
}

/** The dialog's open state for a page: a function that opens it, and the dialog while open. */
export function useHomePersonDialog(homeId: number | null, onSaved: () => void): { open: () => void; dialog: ReactNode } {
  const [open, setOpen] = useState(false);
  const dialog = open && (
    <HomePersonDialog
      homeId={homeId}
      onClose={() => setOpen(false)}
      onSaved={() => {
        setOpen(false);
        onSaved();
      }}
    />
  );
  return { open: () => setOpen(true), dialog };
}
