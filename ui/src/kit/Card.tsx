// A titled section with room for actions beside its heading.
import type { ReactNode } from "react";

export interface CardProps {
  title?: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
}

export function Card({ title, actions, children }: CardProps) {
  return (
    <section className="card">
      <div className="panel-heading">
        <h3>{title}</h3>
        {actions}
      </div>
      {children}
    </section>
  );
}
