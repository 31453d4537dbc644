// A section of a deck, with a header when it has a title or tools.
import type { ReactNode } from "react";

export interface PaneProps {
  title?: ReactNode;
  tools?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function Pane({ title, tools, className, children }: PaneProps) {
  return (
    <section className={className ? `pane ${className}` : "pane"}>
      {(title || tools) && (
        <header className="pane-head">
          {title && <h3>{title}</h3>}
          {tools && <div className="pane-tools">{tools}</div>}
        </header>
      )}
      {children}
    </section>
  );
}
