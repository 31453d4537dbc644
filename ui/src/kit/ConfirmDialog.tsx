// A question or a message over a manager: Yes/No when there is something to
// confirm, only OK when the message just explains why nothing can be done.
import { Dialog } from "./Dialog";

export function ConfirmDialog({ title, text, onYes, onClose }: { title: string; text: string; onYes?: () => void; onClose: () => void }) {
  return (
    <Dialog title={title} size="small" onClose={onClose}>
      <p>{text}</p>
      <div className="dialog-actions">
        {onYes ? (
          <>
            <button type="button" onClick={onClose}>
              No
            </button>
            <button type="button" className="primary" onClick={onYes}>
              Yes
            </button>
          </>
        ) : (
          <button type="button" className="primary" onClick={onClose}>
            OK
          </button>
        )}
      </div>
    </Dialog>
  );
}
