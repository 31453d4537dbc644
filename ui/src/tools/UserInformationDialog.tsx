// User Information: who keeps this tree, stored with the tree and written
// as the submitter of exported GEDCOM files.
import { useEffect, useState } from "react";
import { uiSettingSet } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { ToolButtons } from "./ToolButtons";
import { Field } from "../kit/Field";
import { parseUserInformation, USER_INFO_SETTING, type UserInformation } from "./userInformation";
import type { ToolDialogProps } from "./toolProps";
import "./tools.css";

export function UserInformationDialog({ onClose, onDone }: ToolDialogProps) {
  const stored = useCommandQuery<string | null>("ui_setting_get", { name: USER_INFO_SETTING });
  const [info, setInfo] = useState<UserInformation | null>(null);
  const action = useCommandAction();
  const loaded = !stored.loading && stored.error === null;

  useEffect(() => {
    if (loaded) setInfo((current) => current ?? parseUserInformation(stored.data));
  }, [loaded, stored.data]);

  const shown = info ?? parseUserInformation(null);
  const edit = (member: keyof UserInformation) => (event: { target: { value: string } }) =>
    setInfo({ ...shown, [member]: event.target.value });

  const save = async () => {
    const done = await action.run(() => uiSettingSet({ name: USER_INFO_SETTING, value: JSON.stringify(shown) }).then(() => true));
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
          <input value={shown.name} autoFocus disabled={!info} onChange={edit("name")} />
        </Field>
        <Field label="Address">
          <textarea rows={3} value={shown.address} disabled={!info} onChange={edit("address")} />
        </Field>
        <Field label="Phone">
          <input type="tel" value={shown.phone} disabled={!info} onChange={edit("phone")} />
        </Field>
        <Field label="Email">
          <input type="email" value={shown.email} disabled={!info} onChange={edit("email")} />
        </Field>
        <ErrorBanner error={action.error ?? stored.error} onDismiss={action.clearError} />
        <ToolButtons label="OK" disabled={!info || action.busy} onClose={onClose} />
      </form>
    </Dialog>
  );
}

export default UserInformationDialog;
