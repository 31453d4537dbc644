// The list and buttons the two linking dialogs share: records to link a
// citation with, where those it is already linked with stay listed but
// cannot be chosen. A click chooses, a double-click or OK links.
export interface LinkChoice {
  key: string;
  label: string;
  /** Already linked: shown, never chosen. */
  taken: boolean;
}

export interface LinkChoiceListProps<C extends LinkChoice> {
  label: string;
  choices: readonly C[];
  chosenKey: string | null;
  onChoose: (choice: C) => void;
  onLink: (choice: C) => void;
}

export function LinkChoiceList<C extends LinkChoice>({ label, choices, chosenKey, onChoose, onLink }: LinkChoiceListProps<C>) {
  return (
    <ul className="manager-list" role="listbox" aria-label={label}>
      {choices.map((choice) => (
        <li
          key={choice.key}
          role="option"
          aria-disabled={choice.taken}
          aria-selected={choice.key === chosenKey}
          onClick={() => !choice.taken && onChoose(choice)}
          onDoubleClick={() => !choice.taken && onLink(choice)}
        >
          {choice.label}
        </li>
      ))}
    </ul>
  );
}

export function LinkActions(props: { onCancel: () => void; okDisabled: boolean; onOk: () => void }) {
  return (
    <div className="dialog-actions">
      <button type="button" onClick={props.onCancel}>
        Cancel
      </button>
      <button type="button" className="primary" disabled={props.okDisabled} onClick={props.onOk}>
        OK
      </button>
    </div>
  );
}
