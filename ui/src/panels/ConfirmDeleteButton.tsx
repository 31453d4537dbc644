// A Delete button that asks its question before it deletes.
export interface ConfirmDeleteButtonProps {
  question: string;
  onDelete: () => void;
  ariaLabel?: string;
}

export function ConfirmDeleteButton({ question, onDelete, ariaLabel }: ConfirmDeleteButtonProps) {
  return (
    <button type="button" aria-label={ariaLabel} onClick={() => window.confirm(question) && onDelete()}>
      Delete
    </button>
  );
}
