// The frame both start-up questions share: a narrow dialog with its text,
// a hint, and two answers, the second the primary one and focused first.
// Both answers are disabled while the chosen one is on its way.
import { useEffect, useRef, type ReactNode } from "react";
import { Dialog } from "../kit/Dialog";

export interface QuestionDialogProps {
  title: string;
  children: ReactNode;
  hint: string;
  decline: string;
  accept: string;
  answering: boolean;
  onAnswer: (accepted: boolean) => void;
  onClose: () => void;
}

export function QuestionDialog({ title, children, hint, decline, accept, answering, onAnswer, onClose }: QuestionDialogProps) {
  const primary = useRef<HTMLButtonElement>(null);
  // After the dialog's own focus step, which runs first as the parent's effect.
  useEffect(() => {
    const timer = setTimeout(() => primary.current?.focus(), 0);
    return () => clearTimeout(timer);
  }, []);
  return (
    <Dialog title={title} size="narrow" onClose={onClose}>
      {children}
      <p className="hint">{hint}</p>
      <div className="dialog-actions">
        <button type="button" disabled={answering} onClick={() => onAnswer(false)}>
          {decline}
        </button>
        <button ref={primary} type="button" className="primary" disabled={answering} onClick={() => onAnswer(true)}>
          {accept}
        </button>
      </div>
    </Dialog>
  );
}
