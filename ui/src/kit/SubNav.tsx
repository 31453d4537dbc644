// The bar under the top bar: back and forward, a row of tabs, a centre
// slot and room for actions.
import type { ReactNode } from "react";
import { Icon } from "./Icon";
import { useIsModernInterface } from "./interface";

export interface SubNavStep {
  onClick: () => void;
  disabled?: boolean;
}

interface SubNavTab {
  id: string;
  label: ReactNode;
}

export interface SubNavProps {
  back?: SubNavStep;
  forward?: SubNavStep;
  tabs?: SubNavTab[];
  active?: string;
  onTab?: (id: string) => void;
  center?: ReactNode;
  actions?: ReactNode;
  /** The accessible name of the tab list. */
  label?: string;
}

export function SubNav({ back, forward, tabs, active, onTab, center, actions, label }: SubNavProps) {
  const modern = useIsModernInterface();
  return (
    <div className="subnav no-print">
      {(back || forward) && (
        <div className="subnav-steps">
          {back && (
            <button type="button" aria-label="Navigate Back" title="Navigate Back" disabled={back.disabled} onClick={back.onClick}>
              {modern ? <Icon name="back" /> : "‹"}
            </button>
          )}
          {forward && (
            <button type="button" aria-label="Navigate Forward" title="Navigate Forward" disabled={forward.disabled} onClick={forward.onClick}>
              {modern ? <Icon name="forward" /> : "›"}
            </button>
          )}
        </div>
      )}
      {tabs && (
        <div className="subnav-tabs" role="tablist" aria-label={label}>
          {tabs.map((tab) => (
            <button
              key={tab.id}
              type="button"
              role="tab"
              aria-selected={tab.id === active}
              className={tab.id === active ? "active" : undefined}
              onClick={() => onTab?.(tab.id)}
            >
              {tab.label}
            </button>
          ))}
        </div>
      )}
      {center && <div className="subnav-center">{center}</div>}
      {actions && <div className="subnav-actions">{actions}</div>}
    </div>
  );
}
