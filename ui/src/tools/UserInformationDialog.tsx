// User Information: who keeps this tree, stored with the tree and written
// as the submitter of exported GEDCOM files.
import { useState } from "react";
import { uiSettingSet } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { ToolButtons } from "./ToolButtons";
import { Field } from "../kit/Field";
import { parseUserInformation, USER_INFO_SETTING, type UserInformation } from "../prefs/userInformation";
import type { ToolDialogProps } from "./toolProps";
import "./tools.css";

export function UserInformationDialog({ onClose, onDone }: ToolDialogProps) {
  const stored = useCommandQuery<string | null>("ui_setting_get", { name: USER_INFO_SETTING });
  const action = useCommandAction();
  // The fields are there from the first draw, so what is typed while the
  // stored details are read lands in them: a field typed in keeps its text,
  // the read fills the others. OK waits for the read, or the details not
  // yet shown would be saved as blanks over the stored ones.
  const [typed, setTyped] = useState<Partial<UserInformation>>({});
  const readAnswered = !stored.loading && stored.error === null;
  const info: UserInformation = { ...parseUserInformation(readAnswered ? stored.data : null), ...typed };

  const edit = (member: keyof UserInformation) => (event: { target: { value: string } }) => {
    const { value } = event.target;
    setTyped((current) => ({ ...current, [member]: value }));
  };

  const save = async () => {
    if (!readAnswered) return;
    const done = await action.run(() => uiSettingSet({ name: USER_INFO_SETTING, value: JSON.stringify(info) }).then(() => true));
    if (done !== true) return;
    onDone("Saved your user information.");
    onClose();
  };

  return (
    <Dialog title="User Information" size="small" onClose={onClose}>
      <form
        className="tool-form"
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <p className="hint">Saved with this tree and written as the submitter of exported GEDCOM files.</p>
        <Field label="Name">
          <input value={info.name} autoFocus onChange={edit("name")} />
        </Field>
        <Field label="Address">
          <textarea rows={3} value={info.address} onChange={edit("address")} />
        </Field>
        <Field label="Phone">
          <input type="tel" value={info.phone} onChange={edit("phone")} />
        </Field>
        <Field label="Email">
          <input type="email" value={info.email} onChange={edit("email")} />
        </Field>
        <ErrorBanner error={action.error ?? stored.error} onDismiss={action.clearError} />
        <ToolButtons label="OK" disabled={!readAnswered || action.busy} onClose={onClose} />
      </form>
    </Dialog>
  );
}
