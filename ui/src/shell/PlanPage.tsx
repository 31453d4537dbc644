// The Plan workspace's first form: the open tree with its counts and the way
// to a tree file, until the full Plan view takes its place.
import type { ShellCommands } from "../menus/menuModel";
import type { TreeInfo } from "../api/windowTree";
import { EmptyState } from "../kit/EmptyState";

export interface PlanPageProps {
  tree: TreeInfo | null;
  commands: ShellCommands;
}

const numbers = new Intl.NumberFormat();

export function PlanPage({ tree, commands }: PlanPageProps) {
  const button = (id: string, label: string) => (
    <button type="button" disabled={!commands[id] || commands[id]?.disabled} onClick={() => commands[id]?.run()}>
      {label}
    </button>
  );
  if (!tree)
    return (
      <div className="plan-page">
        <EmptyState title="Open a family tree to begin">
          Use File → New or Open, or File → Import to bring in a GEDCOM or Family Tree Maker file.
        </EmptyState>
        <div className="plan-actions">
          {button("new", "New Tree…")}
          {button("open", "Open…")}
        </div>
      </div>
    );
  const { stats } = tree;
  const rows: [string, number][] = [
    ["People", stats.persons],
    ["Families", stats.relationships],
    ["Facts", stats.facts],
    ["Sources", stats.master_sources],
    ["Places", stats.places],
    ["Media", stats.media],
  ];
  return (
    <div className="plan-page">
      <h1 className="plan-title">{tree.name}</h1>
      <p className="muted plan-path">{tree.path}</p>
      <dl className="plan-counts">
        {rows.map(([label, count]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{numbers.format(count)}</dd>
          </div>
        ))}
      </dl>
      <div className="plan-actions">
        {button("find", "Find…")}
        {button("save-as", "Save As…")}
        {button("window-new", "New Window")}
      </div>
    </div>
  );
}
