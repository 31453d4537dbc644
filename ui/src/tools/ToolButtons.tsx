// The button row that ends most Tools dialogs: the one action and the
// button that leaves without it.
export interface ToolButtonsProps {
  label: string;
  disabled: boolean;
  /** Runs the action; left out when the button submits the dialog's form. */
  onRun?: () => void;
  onClose: () => void;
  closeLabel?: string;
}

export function ToolButtons({ label, disabled, onRun, onClose, closeLabel = "Cancel" }: ToolButtonsProps) {
  return (
    <div className="dialog-actions">
      <button type={onRun ? "button" : "submit"} disabled={disabled} onClick={onRun}>
        {label}
      </button>
      <button type="button" onClick={onClose}>
        {closeLabel}
      </button>
    </div>
  );
}
