// A toolbar button with its icon above its label.
import type { ReactNode } from "react";

export interface ToolActionProps {
  icon: ReactNode;
  label: string;
  title?: string;
  onClick?: () => void;
  disabled?: boolean;
}

export function ToolAction({ icon, label, title, onClick, disabled }: ToolActionProps) {
  return (
    <button type="button" className="tool-action" title={title ?? label} onClick={onClick} disabled={disabled}>
      {icon}
      <span>{label}</span>
    </button>
  );
}
